/*
 * Tests CSettings, a store of sections of keyed items addressed as "section=key=default". They
 * cover how addresses are split, how reads fall back to defaults and remember them, how typed
 * values are kept as text, and how changes are tracked through IsModified and per-item tags. They
 * also cover how saving, loading and setup run through overridable item hooks. MemoryStore stands
 * in for a writable backend that records those hook calls, and TagOf exposes an item's tag so a
 * test can see the tracking state each call leaves. Every test builds its own store, so no state
 * carries from one test to the next.
 */
#include "settings/CSettings.h"

#include "core/text/modDecode.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// A backend in memory: writable, counts its loads and the items handed to
// Item_Save, and saves single items when told to.
class MemoryStore final : public CSettings {
public:
    // Counts the Item_Init calls, so InitRunsOnceUntilClear can show that setup is lazy and that
    // Clear repeats it.
    int InitCalls = 0;
    int LoadCalls = 0;
    // Decides Item_Save's answer: false reports nothing saved, true records the item and counts it
    // toward Save's result.
    bool SaveSingleItems = false;
    qint64 SaveAllResult = 0;  // > 0 overrides the base result; < 0 is a failure
    QStringList Saved;

    bool Item_Init() override {
        ++InitCalls;
        // Adds one untracked item (false, record id 0), so "loaded=k" reads "v" without being
        // handed to Item_Save.
        Item_Add("loaded", "k", "v", false, 0);
        return true;
    }
    // Loads nothing, so a missing key stays missing and the read's default is then remembered.
    void Item_Load(const QString&, const QString&) override { ++LoadCalls; }
    bool Item_Save(const QString& section, const QString& key, const QString& value) override {
        if (!SaveSingleItems)
            return false;
        // Each entry is "section=key=value", which ItemSaveHookDecidesTheTag compares in order.
        Saved << section + "=" + key + "=" + value;
        return true;
    }
    bool IsWritable() override { return true; }
    // A negative SaveAllResult skips the base save entirely, so the items keep their tags and Save
    // reports the failure.
    qint64 Item_SaveAll() override { return SaveAllResult < 0 ? SaveAllResult : CSettings::Item_SaveAll(); }
};

// Gives -1 when the section or the key is missing, else the item's tag. In these tests a first set
// leaves 1, a change 2, a remembered default 3 and a successful item save 0.
qint64 TagOf(CSettings& store, const QString& section, const QString& key) {
    const CListedValuesRef items = store.Section_Find(section);
    if (!items)
        return -1;
    const qint64 position = items->PosOfName(key);
    return position < 0 ? -1 : items->Tag(position);
}

}  // namespace

// The section and key come back in lower case and the default keeps its case. Only the first two
// '=' split, nothing is trimmed, and an address without '=' is a section alone. DefaultValue
// always agrees with Decode's third part.
TEST(Settings, DecodeSplitsTheAddress) {
    struct Case {
        const char* address;
        const char* section;
        const char* key;
        const char* defaultValue;
    };
    const Case cases[] = {
        {"system=sv", "system", "sv", ""},
        {"hosting=port=4430", "hosting", "port", "4430"},
        {"Update=Multi=2", "update", "multi", "2"},
        // One section after another, as getters read: each gets its own name.
        {"UPDATE=Auto", "update", "auto", ""},
        {"Updatf=x", "updatf", "x", ""},
        {"Update=x", "update", "x", ""},
        {"Übung=k", "übung", "k", ""},
        {"ÜBUNG=k", "übung", "k", ""},
        {"=k", "", "k", ""},
        {"smtp=sendmail=/usr/sbin/sendmail -t -bm", "smtp", "sendmail", "/usr/sbin/sendmail -t -bm"},
        {"A=B=Default=With=Equals", "a", "b", "Default=With=Equals"},
        {"NoEquals", "noequals", "", ""},
        {" s = k = d ", " s ", " k ", " d "},
    };
    CSettings store;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        QString section, key, defaultValue;
        EXPECT_TRUE(store.Decode(c.address, section, key, defaultValue));
        EXPECT_EQ(section, QString::fromUtf8(c.section));
        EXPECT_EQ(key, QString::fromUtf8(c.key));
        EXPECT_EQ(defaultValue, QString::fromUtf8(c.defaultValue));
        EXPECT_EQ(store.DefaultValue(c.address), QString::fromUtf8(c.defaultValue));
    }
    QString section = "x", key = "y", defaultValue = "z";
    // An empty address makes Decode return false and leave all three outputs as they were.
    EXPECT_FALSE(store.Decode("", section, key, defaultValue));
    EXPECT_EQ(section + key + defaultValue, "xyz");
}

// Reads of an empty address give empty, false or 0, writes and deletes do nothing, and no section
// appears.
TEST(Settings, EmptyAddressIsNoError) {
    CSettings store;
    EXPECT_EQ(store.AsString(""), "");
    EXPECT_FALSE(store.AsBoolean(""));
    EXPECT_EQ(store.AsInteger(""), 0);
    EXPECT_FALSE(store.Exists(""));
    EXPECT_EQ(store.DefaultValue(""), "");
    store.SetAsString("", "x");
    store.Delete("");
    EXPECT_EQ(store.Section_Count(), 0);
    EXPECT_FALSE(store.IsModified);
}

TEST(Settings, MissingKeyRemembersTheFirstDefault) {
    CSettings store;
    EXPECT_EQ(store.AsString("system=debug=0"), "0");
    EXPECT_FALSE(store.IsModified);  // the section was created by a read, which changes nothing
    // Tag 3 marks a default remembered by a read; it is not a change, so a later read with "5"
    // still gets "0".
    EXPECT_EQ(TagOf(store, "system", "debug"), 3);
    EXPECT_EQ(store.AsString("system=debug=5"), "0");
    EXPECT_TRUE(store.Exists("system=debug"));

    store.IsModified = false;
    store.SetAsString("system=debug", "0");  // the remembered value: nothing changes
    // Setting the remembered value again keeps tag 3; only a different value turns it into a
    // change (tag 2).
    EXPECT_EQ(TagOf(store, "system", "debug"), 3);
    EXPECT_FALSE(store.IsModified);
    store.SetAsString("system=debug", "1");
    EXPECT_EQ(TagOf(store, "system", "debug"), 2);
    EXPECT_TRUE(store.IsModified);

    // A read in an existing section does not mark the store.
    store.IsModified = false;
    // 7 comes from the address default because the key is absent.
    EXPECT_EQ(store.AsInteger("system=other=7"), 7);
    EXPECT_FALSE(store.IsModified);
}

TEST(Settings, ChangeTrackingAndLetterCase) {
    CSettings store;
    store.SetAsString("a=k", "Wert");
    EXPECT_EQ(TagOf(store, "a", "k"), 1);
    store.IsModified = false;
    store.SetAsString("a=k", "Wert");
    EXPECT_FALSE(store.IsModified);
    store.SetAsString("A=K", "wert");  // names match without case, values with case
    EXPECT_TRUE(store.IsModified);
    EXPECT_EQ(TagOf(store, "a", "k"), 2);
    EXPECT_EQ(store.AsString("a=k"), "wert");
    // One item shows the key written as "A=K" replaced "a=k" instead of being added beside it.
    EXPECT_EQ(store.Section_Find("a")->Count(), 1);
}

TEST(Settings, EmptyValueReadsLikeAMissingKey) {
    CSettings store;
    store.SetAsString_ByNames("a", "k", "");
    // An empty stored value falls back to the default, and Exists reports the key as absent.
    EXPECT_EQ(store.AsString("a=k=default"), "default");
    EXPECT_FALSE(store.Exists("a=k"));
    EXPECT_EQ(store.AsInteger_ByNames("a", "k", 42), 42);
    // The key has an item, so no remembered default is added beside it.
    EXPECT_EQ(store.Section_Find("a")->Count(), 1);
    EXPECT_EQ(TagOf(store, "a", "k"), 1);
}

TEST(Settings, BooleanTexts) {
    CSettings store;
    store.SetAsBoolean("b=on", true);
    store.SetAsBoolean("b=off", false);
    // Booleans are stored as "1" and "0".
    EXPECT_EQ(store.AsString("b=on"), "1");
    EXPECT_EQ(store.AsString("b=off"), "0");

    struct Case {
        const char* stored;
        bool expected;
    };
    // Trimmed, case-insensitive words read true; "2" reads false, so only the listed texts are
    // true.
    const Case cases[] = {{"1", true},      {"wahr", true}, {"TRUE", true}, {" Ja ", true},
                          {"0", false},     {"nein", false}, {"2", false},  {"false", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        store.SetAsString("b=x", c.stored);
        EXPECT_EQ(store.AsBoolean("b=x"), c.expected);
        // The by-names default is the opposite of the stored value, so the assertion shows that a
        // stored value wins over the default.
        EXPECT_EQ(store.AsBoolean_ByNames("b", "x", !c.expected), c.expected);
    }
    EXPECT_TRUE(store.AsBoolean_ByNames("b", "missing", true));
    EXPECT_EQ(store.AsString("b=missing"), "1");  // remembered as its stored text
    // "b=absent" has no default text, and empty converts to False.
    EXPECT_FALSE(store.AsBoolean("b=absent"));     // empty default converts to False
}

// Shows each stored format: decimal integers, doubles in shortest form (3.0 as "3"), colours as
// six hex digits in red-green-blue order (255,128,0 as "FF8000"), and dates as "yyyyMMdd HHmmss"
// or as "yyyyMMdd" alone when the time is midnight.
TEST(Settings, TypedValuesRoundTripThroughTheirStoredTexts) {
    CSettings store;
    store.SetAsInteger("t=int", -465);
    store.SetAsDouble("t=double", 2.5);
    store.SetAsFloat("t=float", 3.0);
    store.SetAsColor("t=color", Color(255, 128, 0));
    store.SetAsDateTime("t=date", Date::Create(2024, 3, 9, 14, 5, 7));
    store.SetAsDateTime("t=day", Date::Create(2024, 3, 9));
    EXPECT_EQ(store.AsString("t=int"), "-465");
    EXPECT_EQ(store.AsString("t=double"), "2.5");
    EXPECT_EQ(store.AsString("t=float"), "3");
    EXPECT_EQ(store.AsString("t=color"), "FF8000");
    EXPECT_EQ(store.AsString("t=date"), "20240309 140507");
    EXPECT_EQ(store.AsString("t=day"), "20240309");

    EXPECT_EQ(store.AsInteger("t=int"), -465);
    EXPECT_EQ(store.AsInteger_ByNames("t", "int", 0), -465);
    EXPECT_DOUBLE_EQ(store.AsDouble("t=double"), 2.5);
    EXPECT_DOUBLE_EQ(store.AsFloat("t=float"), 3.0);
    EXPECT_DOUBLE_EQ(store.AsDouble_ByNames("t", "double", 0), 2.5);
    EXPECT_EQ(store.AsColor("t=color"), Color(255, 128, 0));
    EXPECT_EQ(store.AsColor_ByNames("t", "color", Color()), Color(255, 128, 0));
    EXPECT_EQ(store.AsDateTime("t=date")->SQLDateTime(), "2024-03-09 14:05:07");
    EXPECT_EQ(store.AsDateTime_ByNames("t", "day", nullptr)->SQLDateTime(), "2024-03-09 00:00:00");

    // Defaults by address are converted from their text.
    EXPECT_EQ(store.AsInteger("t=missing=25"), 25);
    // Missing values without a default give Color(), and a date object with zero seconds rather
    // than a null pointer.
    EXPECT_EQ(store.AsColor("t=nocolor"), Color());
    EXPECT_EQ(store.AsDateTime("t=nodate")->TotalSeconds(), 0);
}

TEST(Settings, DateDefaultByNamesIsTheVeryObjectPassed) {
    CSettings store;
    // A default without stored text (the zero date) comes back as itself.
    const DateRef zero = Date::Zero();
    // Pointer comparison: the very object passed is handed back, not a copy.
    EXPECT_EQ(store.AsDateTime_ByNames("d", "missing", zero).get(), zero.get());
    // A default with a text is remembered and read back as a new, equal date.
    const DateRef fallback = Date::Create(2020, 1, 2);
    const DateRef read = store.AsDateTime_ByNames("d", "other", fallback);
    EXPECT_EQ(*read, *fallback);
    EXPECT_EQ(store.AsString("d=other"), "20200102");
}

TEST(Settings, MultiLineAndRtfTexts) {
    CSettings store;
    store.SetAsText("m=body", "Zeile 1\r\nZeile 2\nZeile 3");
    // Both "\r\n" and a bare "\n" are stored as %0D%0A.
    EXPECT_EQ(store.AsString("m=body"), "Zeile 1%0D%0AZeile 2%0D%0AZeile 3");
    const QString lineEnd = modDecode::NativeLineEnd();
    // Reading converts the stored breaks to the platform's native line end.
    EXPECT_EQ(store.AsText("m=body"), "Zeile 1" + lineEnd + "Zeile 2" + lineEnd + "Zeile 3");

    store.SetAsRTF("m=rtf", QString("{\\rtf1\r\n\\b fett") + QChar(0) + "\r\\b0}\n");
    // CR, LF and NUL characters are dropped from RTF, so the control words join directly:
    // "{\rtf1\b fett\b0}".
    EXPECT_EQ(store.AsRTF("m=rtf"), "{\\rtf1\\b fett\\b0}");
}

TEST(Settings, SeparatorItemsAreAlwaysAppended) {
    CSettings store;
    // A "-" key with an empty value is appended each time; two of them and "x" make three items.
    store.SetAsString_ByNames("menu", "-", "");
    store.SetAsString_ByNames("menu", "-", "");
    store.SetAsString_ByNames("menu", "x", "1");
    EXPECT_EQ(store.Section_Find("menu")->Count(), 3);
    // With a value, "-" is looked up like any key: it overwrites the first "-" at position 0, and
    // the count stays 3.
    store.SetAsString_ByNames("menu", "-", "wert");  // with a value: an ordinary key
    EXPECT_EQ(store.Section_Find("menu")->Count(), 3);
    EXPECT_EQ(store.Section_Find("menu")->Value(qint64(0)).StringValue(), "wert");
}

// A section that counts the name searches made in it (cached answers too).
class CountingSection final : public CListedValues {
public:
    // Counts every search, including those CSettings makes on this section internally.
    qint64 PosOfName(const QString& name) const override {
        ++Lookups;
        return CListedValues::PosOfName(name);
    }
    mutable int Lookups = 0;
};

TEST(Settings, DeleteLooksTheKeyUpOnce) {
    struct Case {
        const char* address;
        qint64 countAfter;
    };
    // Delete matches keys without regard to case and ignores a default in the address; a missing
    // key, or an address naming only a section, deletes nothing.
    const Case cases[] = {{"big=key_0050", 99}, {"big=KEY_0050=x", 99}, {"big=missing", 100}, {"big", 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        CSettings store;
        auto section = std::make_shared<CountingSection>();
        for (int i = 0; i < 100; ++i)
            section->Append(QStringLiteral("key_%1").arg(i, 4, 10, QLatin1Char('0')), ::Variant(i), false);
        store.Section_AddByValues("big", section);
        // Resets after setup, so only the lookups made by Delete are counted.
        section->Lookups = 0;
        store.Delete(c.address);
        EXPECT_LE(section->Lookups, 1);
        EXPECT_EQ(section->Count(), c.countAfter);
        // Worked: deleting key_0050 leaves 99 items, so key_0051 moves from 51 to 51 - (100 - 99)
        // = 50; with no deletion it stays at 51.
        EXPECT_EQ(section->PosOfName("key_0051"), 51 - (100 - c.countAfter));
    }
}

TEST(Settings, DeleteAndSections) {
    CSettings store;
    store.SetAsString("smtp=port", "587");
    store.IsModified = false;
    // Deleting an absent key does not mark the store.
    store.Delete("smtp=nothing");
    EXPECT_FALSE(store.IsModified);
    store.Delete("smtp=port=25");
    EXPECT_TRUE(store.IsModified);
    // After the delete, a read falls back to the address default again.
    EXPECT_EQ(store.AsString("smtp=port=25"), "25");

    store.IsModified = false;
    store.Section_Delete("nothing");
    EXPECT_FALSE(store.IsModified);
    const CListedValuesRef kept = store.Section_Find("smtp");
    store.Section_Delete("SMTP");
    EXPECT_TRUE(store.IsModified);
    EXPECT_FALSE(store.Section_Exists("smtp"));
    EXPECT_FALSE(store.Exists("smtp=port"));
    EXPECT_EQ(kept->Count(), 1);  // a caller's reference keeps its items

    auto list = std::make_shared<CListedValues>();
    list->Append("k", ::Variant("v"), ::Variant(), QString(), 0, false);
    store.Section_AddByValues("new", list);
    // The list passed in is registered as it is and found again by a name of any case.
    EXPECT_EQ(store.Section_Find("NEW"), list);
    EXPECT_EQ(store.AsString("new=k"), "v");
    EXPECT_EQ(store.Section_Name(store.Section_Count() - 1), "new");
    // An index past the last section gives an empty name.
    EXPECT_EQ(store.Section_Name(99), "");
}

// Getters that read one section in a row find its list once; every change
// that replaces or removes the list must be seen by the next read.
TEST(Settings, ReadsSeeASectionReplacedOrRemoved) {
    auto replacement = std::make_shared<CListedValues>();
    replacement->Append("port", ::Variant("25"), ::Variant(), QString(), 0, false);
    struct Case {
        const char* change;
        std::function<void(CSettings&, const CSettings::SnapshotRef&)> apply;
        CListedValuesRef expected;  // Section_Find("smtp") afterwards
        const char* read;           // AsString("smtp=port=-") afterwards
    };
    const Case cases[] = {
        {"replaced", [&](CSettings& s, const auto&) { s.Section_AddByValues("SMTP", replacement); }, replacement,
         "25"},
        {"replaced by none", [](CSettings& s, const auto&) { s.Section_AddByValues("Smtp", nullptr); }, nullptr,
         nullptr},
        {"deleted", [](CSettings& s, const auto&) { s.Section_Delete("SMTP"); }, nullptr, "-"},
        {"cleared", [](CSettings& s, const auto&) { s.Clear(); }, nullptr, "-"},
        {"restored to before it existed", [](CSettings& s, const auto& before) { s.Snapshot_Restore(before); },
         nullptr, "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        CSettings store;
        // Taken before any section exists, so restoring it removes "smtp".
        const CSettings::SnapshotRef before = store.Snapshot_Take();
        store.SetAsString("smtp=port", "587");
        const CListedValuesRef old = store.Section_Find("smtp");
        ASSERT_NE(old, nullptr);
        EXPECT_EQ(store.AsString("smtp=port=-"), "587");
        // A second lookup returns the same list as long as nothing has replaced it.
        EXPECT_EQ(store.Section_Find("smtp"), old);

        c.apply(store, before);
        EXPECT_EQ(store.Section_Find("smtp"), c.expected);
        // "replaced by none" leaves read null and skips the read check.
        if (c.read) {
            EXPECT_EQ(store.AsString("smtp=port=-"), c.read);
            // The read must not reach the old list through a cached answer.
            EXPECT_NE(store.Section_Find("smtp"), old);
        }
    }
}

TEST(Settings, SaveResults) {
    CSettings plain;
    plain.SetAsString("a=k", "1");
    // A plain CSettings is not writable: Save refuses and the changes stay marked.
    EXPECT_EQ(plain.Save(), CSettings::kSaveNotWritable);
    EXPECT_TRUE(plain.IsModified);

    MemoryStore store;
    EXPECT_EQ(store.Save(), CSettings::kSaveNothingModified);
    store.SetAsString("a=k", "1");
    store.SetAsString("a=j", "2");
    // Item_Save answers false here, so the count is 0, yet the save succeeds and clears
    // IsModified.
    EXPECT_EQ(store.Save(), 0);  // nothing reported saved, still a success
    EXPECT_FALSE(store.IsModified);
    EXPECT_EQ(store.Save(), CSettings::kSaveNothingModified);

    store.SetAsString("a=k", "3");
    store.SaveAllResult = -1;
    // The negative result is passed on, and IsModified stays set so the change can be saved again.
    EXPECT_EQ(store.Save(), -1);
    EXPECT_TRUE(store.IsModified);

    store.SaveAllResult = 0;
    store.SaveSingleItems = true;
    EXPECT_EQ(store.Save(), 2);  // the appended and the changed item
    // A successful item save leaves tag 0.
    EXPECT_EQ(TagOf(store, "a", "k"), 0);
    EXPECT_EQ(store.Saved.size(), 2);
}

TEST(Settings, ItemSaveHookDecidesTheTag) {
    MemoryStore store;
    store.SaveSingleItems = true;
    // A tracked add goes to Item_Save at once, which answers true here, so the tag is 0 and record
    // id 17 is kept.
    store.Item_Add("s", "k", "1", true, 17);
    EXPECT_EQ(TagOf(store, "s", "k"), 0);
    EXPECT_EQ(store.Item_RecordID("s", "k"), 17);
    store.IsModified = false;
    store.Item_Add("s", "k", "2", true, 0);  // record id 0 keeps the old one
    EXPECT_EQ(store.Item_RecordID("s", "k"), 17);
    // The tracked add that saved at once leaves IsModified unset.
    EXPECT_FALSE(store.IsModified);
    store.Item_Add("s", "k", "3", false, 0);  // untracked: value only
    EXPECT_EQ(store.AsString("s=k"), "3");
    EXPECT_EQ(store.Saved, QStringList({"s=k=1", "s=k=2"}));
    // An unknown key gives record id 0.
    EXPECT_EQ(store.Item_RecordID("s", "missing"), 0);
}

TEST(Settings, InitRunsOnceUntilClear) {
    MemoryStore store;
    EXPECT_EQ(store.InitCalls, 0);  // lazy
    // The first read triggers Item_Init, which adds "loaded=k".
    EXPECT_EQ(store.AsString("loaded=k"), "v");
    store.AsString("loaded=k");
    EXPECT_EQ(store.InitCalls, 1);
    store.IsModified = true;
    store.Clear();
    // Clear keeps IsModified as it was, then runs setup again, so the one section from Item_Init
    // comes back.
    EXPECT_TRUE(store.IsModified);
    EXPECT_EQ(store.Section_Count(), 1);
    EXPECT_EQ(store.InitCalls, 2);

    // A missing value asks the backend once before the default is remembered.
    store.AsString("loaded=other=x");
    EXPECT_EQ(store.LoadCalls, 1);
    // The default is remembered after the first miss, so the second read does not call Item_Load.
    store.AsString("loaded=other=x");
    EXPECT_EQ(store.LoadCalls, 1);
}

TEST(Settings, CopyAndWriteToStream) {
    CSettings source;
    source.SetAsString("a=k", "");
    source.AsString("a=default=d");  // remembered default: copied as an item
    source.Section_Add("b");

    CSettings copy;
    // Copy(nullptr) leaves what the first Copy brought in unchanged.
    copy.Copy(&source);
    copy.Copy(nullptr);
    EXPECT_EQ(copy.AsString("a=default"), "d");
    // The remembered default arrives as an ordinary appended item (tag 1), not as a default (tag
    // 3).
    EXPECT_EQ(TagOf(copy, "a", "default"), 1);

    const QString lineEnd = modDecode::NativeLineEnd();
    // Written in INI form with native line ends: an empty value as "k=" and an empty section as
    // its header alone.
    EXPECT_EQ(source.WriteToStream(), "[a]" + lineEnd + "k=" + lineEnd + "default=d" + lineEnd + "[b]" + lineEnd);
}

// Without flags both arguments give "macintosh", and WindowsANSI gives "windows-1252" for both.
// Adding WindowsANSIorUTF8 changes only the result for false, which becomes "UTF-8".
TEST(Settings, EncodingFollowsTheFlags) {
    CSettings store;
    EXPECT_EQ(store.Encoding_Default(true), "macintosh");
    EXPECT_EQ(store.Encoding_Default(false), "macintosh");
    store.WindowsANSI = true;
    EXPECT_EQ(store.Encoding_Default(true), "windows-1252");
    EXPECT_EQ(store.Encoding_Default(false), "windows-1252");
    store.WindowsANSIorUTF8 = true;
    EXPECT_EQ(store.Encoding_Default(true), "windows-1252");
    EXPECT_EQ(store.Encoding_Default(false), "UTF-8");
}
