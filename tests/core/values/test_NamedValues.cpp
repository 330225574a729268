/*
 * Checks CNamedValues, an ordered list of name/value items looked up by name ignoring case,
 * together with two modArrays helpers. CountingList reads the base's cached name and position to
 * count the lookups the cache cannot answer, so tests can tell a cached answer from a fresh
 * search. Parametrised tests run the cache checks on a plain list and on one padded with 200
 * items, and a seeded random walk compares every lookup with a plain search of Names() after each
 * edit. The later tests cover the text forms (line constructor, AppendItems, IniStream), merging
 * with AppendValues and Move, duplicate removal and the sort modes.
 */
#include <gtest/gtest.h>

#include "core/values/CNamedValues.h"
#include "core/values/Exceptions.h"
#include "core/values/modArrays.h"

namespace {

// Builds a list from (name, value) pairs.
CNamedValuesRef Make(std::initializer_list<std::pair<const char*, Variant>> items) {
    auto list = std::make_shared<CNamedValues>();
    // Appends without the unique flag, so repeated names are all kept.
    for (const auto& [name, value] : items) list->Append(QString::fromUtf8(name), value, false);
    return list;
}

// "name=value" of every item joined by ";" for compact expectations.
QString Dump(const CNamedValues& list) {
    return list.ItemsAsText(QStringLiteral(";"));
}

// Records every PosOfName that reaches the search behind the cache, so tests
// can tell a cached answer from a fresh search.
class CountingList final : public CNamedValues {
public:
    qint64 PosOfName(const QString& name) const override {
        // Counts a lookup as cached only when a position is stored and the stored name matches the
        // requested one ignoring case.
        const bool cached = eiBuffer_Position >= 0 && QString::compare(esBuffer_Name, name, Qt::CaseInsensitive) == 0;
        if (!cached)
            ++eiSearches;
        // The base search runs either way, so the answer returned does not depend on the counter.
        return CNamedValues::PosOfName(name);
    }
    // Mutable because PosOfName is const.
    mutable int eiSearches = 0;
};

}  // namespace

// ---------------------------------------------------------------------------
// Core operations
// ---------------------------------------------------------------------------

TEST(NamedValues, EmptyList) {
    // Last is -1 on an empty list; position -1 reads back an empty name and a nil value, while
    // position 0 raises for both reads and writes.
    CNamedValues list;
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Last(), -1);
    EXPECT_EQ(list.PosOfName(QString()), -1);
    EXPECT_EQ(list.PosOfName(QStringLiteral("x")), -1);
    EXPECT_TRUE(list.Value(QStringLiteral("x")).IsNil());
    EXPECT_EQ(list.Name(-1), QString());
    EXPECT_TRUE(list.Value(-1).IsNil());
    EXPECT_THROW(list.Name(0), OutOfBoundsException);
    EXPECT_THROW(list.Value(0), OutOfBoundsException);
    EXPECT_THROW(list.Name(0, QStringLiteral("a")), OutOfBoundsException);
    EXPECT_THROW(list.Value(0, Variant(1)), OutOfBoundsException);
    EXPECT_TRUE(list.Names().isEmpty());
    EXPECT_TRUE(list.Values().isEmpty());
}

// Reads and writes at Count or -1 raise, and Insert accepts only positions 0..Count; Delete out of
// range is ignored, and the dump shows the list unchanged.
TEST(NamedValues, PositionsOutsideRaiseAndChangeNothing) {
    auto list = Make({{"a", 1}, {"b", 2}});
    EXPECT_THROW(list->Name(2), OutOfBoundsException);
    EXPECT_THROW(list->Value(2), OutOfBoundsException);
    EXPECT_THROW(list->Name(-1, QStringLiteral("x")), OutOfBoundsException);
    EXPECT_THROW(list->Value(2, Variant(9)), OutOfBoundsException);
    EXPECT_THROW(list->Insert(3, QStringLiteral("x"), 9, false), OutOfBoundsException);
    EXPECT_THROW(list->Insert(-1, QStringLiteral("x"), 9, false), OutOfBoundsException);
    list->Delete(-1);
    list->Delete(list->Count());
    EXPECT_EQ(Dump(*list), QStringLiteral("a=1;b=2"));
}

TEST(NamedValues, LookupIgnoresCaseAndFindsFirst) {
    CNamedValues list;
    list.Append(QStringLiteral("key"), 1, false);
    EXPECT_EQ(list.PosOfName(QStringLiteral("Key")), 0);
    EXPECT_TRUE(list.Exists(QStringLiteral("KEY")));

    CNamedValues two;
    two.Append(QStringLiteral("a"), 1, false);
    two.Append(QStringLiteral("A"), 2, false);
    EXPECT_EQ(two.Count(), 2);
    EXPECT_EQ(two.Value(QStringLiteral("a")).Int64Value(), 1);
    // Value and ValueOfName both return the first match, the 1 of "a".
    EXPECT_EQ(two.ValueOfName(QStringLiteral("A")).Int64Value(), 1);
    two.DeleteByName(QStringLiteral("a"));
    EXPECT_EQ(two.Count(), 1);
    // With the first "a" deleted, the lookup reaches the "A" that follows it.
    EXPECT_EQ(two.Value(QStringLiteral("a")).Int64Value(), 2);

    // Letters beyond A to Z pair up as well.
    CNamedValues german;
    german.Append(QStringLiteral("Größe"), 1, false);
    // Letters are paired one to one, so "ß" does not match "SS", while "Ö" matches "ö".
    EXPECT_EQ(german.PosOfName(QStringLiteral("GRÖSSE")), -1);
    EXPECT_EQ(german.PosOfName(QStringLiteral("GRÖßE")), 0);
}

TEST(NamedValues, UniqueAppendAndInsertSkipExistingNames) {
    CNamedValues list;
    list.Append(QStringLiteral("a"), 1, false);
    // "A" matches "a" and is skipped, and the unique Insert is skipped too, so the value stays 1.
    list.Append(QStringLiteral("A"), 5, true);
    list.Insert(0, QStringLiteral("a"), 5, true);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Value(QStringLiteral("a")).Int64Value(), 1);

    list.Insert(1, QStringLiteral("b"), 2, false);  // position Count appends
    list.Insert(0, QStringLiteral("z"), 0, false);
    EXPECT_EQ(Dump(list), QStringLiteral("z=0;a=1;b=2"));
}

TEST(NamedValues, ChangeRenameAndDelete) {
    auto list = Make({{"a", 1}, {"x", 1}, {"x", 2}});
    // With the flag false a missing name is not added; with it true the name is appended at the
    // end.
    list->Change(QStringLiteral("b"), 3, false);
    EXPECT_EQ(list->Count(), 3);
    list->Change(QStringLiteral("b"), 3, true);
    EXPECT_EQ(Dump(*list), QStringLiteral("a=1;x=1;x=2;b=3"));
    // Only the first x, found ignoring case, gets the new value.
    list->Change(QStringLiteral("X"), 7, false);
    EXPECT_EQ(Dump(*list), QStringLiteral("a=1;x=7;x=2;b=3"));

    // Renaming a missing name does nothing.
    list->Rename(QStringLiteral("missing"), QStringLiteral("q"));
    EXPECT_EQ(Dump(*list), QStringLiteral("a=1;x=7;x=2;b=3"));
    // Only the first x is renamed, so the second x is now the first match, at 2.
    list->Rename(QStringLiteral("X"), QStringLiteral("y"));
    EXPECT_EQ(Dump(*list), QStringLiteral("a=1;y=7;x=2;b=3"));
    EXPECT_EQ(list->PosOfName(QStringLiteral("x")), 2);

    list->DeleteByName(QStringLiteral("nothing"));
    // "Y" removes y and leaves the remaining x.
    list->DeleteByName(QStringLiteral("Y"));
    EXPECT_EQ(Dump(*list), QStringLiteral("a=1;x=2;b=3"));
    list->Clear();
    EXPECT_EQ(list->Count(), 0);
    EXPECT_EQ(list->PosOfName(QStringLiteral("a")), -1);
}

TEST(NamedValues, SearchByValueFindsLast) {
    auto list = Make({{"p", 1}, {"q", "text"}, {"r", 1}});
    // The search runs from the end, so value 1 (held by p and r) gives 2, and texts are compared
    // ignoring case.
    EXPECT_EQ(list->PosOfValue(1), 2);
    EXPECT_EQ(list->PosOfValue("TEXT"), 1);  // texts ignore case
    EXPECT_EQ(list->PosOfValue(99), -1);
    EXPECT_EQ(list->NameOfValue(1), QStringLiteral("r"));
    EXPECT_EQ(list->NameOfValue(99), QString());
    // Only the last item of value 1, r, is removed.
    list->DeleteByValue(1);
    EXPECT_EQ(Dump(*list), QStringLiteral("p=1;q=text"));
    list->DeleteByValue(99);
    EXPECT_EQ(list->Count(), 2);

    auto pairs = Make({{"x", 1}, {"x", 2}});
    // Exists with a value checks every item of the name, so the second x, holding 2, is found even
    // though the first holds 1.
    EXPECT_TRUE(pairs->Exists(QStringLiteral("X"), 2));
    EXPECT_FALSE(pairs->Exists(QStringLiteral("x"), 3));
    EXPECT_FALSE(pairs->Exists(QStringLiteral("y"), 1));
    EXPECT_EQ(pairs->Value(QStringLiteral("x")).Int64Value(), 1);
}

TEST(NamedValues, NamesAndValuesAreNewArrays) {
    auto nested = std::make_shared<CNamedValues>();
    auto list = Make({{"a", 1}, {"b", Variant(nested)}});
    // Names and Values return new arrays, so changing or growing the copy leaves the list as it
    // was.
    QStringList names = list->Names();
    names[0] = QStringLiteral("changed");
    names.append(QStringLiteral("more"));
    EXPECT_EQ(list->Name(0), QStringLiteral("a"));
    EXPECT_EQ(list->Count(), 2);
    const VariantList values = list->Values();
    ASSERT_EQ(values.size(), 2);
    EXPECT_EQ(values[1].ObjectAs<CNamedValues>().get(), nested.get());  // shared, not copied
}

TEST(NamedValues, HeldInVariant) {
    auto list = Make({{"a", 1}});
    // The list is held in a Variant as TypeObject and read back as the same shared pointer.
    const Variant held(list);
    EXPECT_EQ(held.Kind(), Variant::TypeObject);
    EXPECT_EQ(held.ObjectAs<CNamedValues>(), list);
}

TEST(NamedValues, ArrayHelpers) {
    const QStringList texts{QStringLiteral("a"), QStringLiteral("b")};
    // The copy is separate, so changing it leaves the source unchanged.
    QStringList copy = modArrays::ArrayString_Copy(texts);
    copy[0] = QStringLiteral("z");
    EXPECT_EQ(texts[0], QStringLiteral("a"));
    EXPECT_EQ(copy.size(), 2);

    const VariantList items{Variant(3), Variant("x"), Variant(3)};
    // PosOf returns the first match and compares texts ignoring case; an empty array gives -1, the
    // shared-pointer form answers alike, and a null pointer raises NilObjectException.
    EXPECT_EQ(modArrays::ArrayVariant_PosOf(items, 3), 0);
    EXPECT_EQ(modArrays::ArrayVariant_PosOf(items, "X"), 1);
    EXPECT_EQ(modArrays::ArrayVariant_PosOf(VariantList(), 3), -1);
    EXPECT_EQ(modArrays::ArrayVariant_PosOf(std::make_shared<VariantList>(items), 3), 0);
    EXPECT_THROW(modArrays::ArrayVariant_PosOf(VariantArrayRef(), 3), NilObjectException);
}

// ---------------------------------------------------------------------------
// Lookup cache and name index
// ---------------------------------------------------------------------------

// The cache and the name index must give the same answers as a plain search
// after every kind of change. Run on a small list (linear search) and on a
// large one (index).
class NamedValuesCache : public ::testing::TestWithParam<int> {
protected:
    // Fills padding items ("p0".."pN") and then a, b (at positions N, N+1 ...).
    void SetUp() override {
        // After the padding, a, x, y, b and c sit at Base() through Base()+4, so b is at Base()+3
        // and c at Base()+4.
        for (int i = 0; i < GetParam(); ++i) list.Append(QStringLiteral("p%1").arg(i), i, false);
        for (const char* name : {"a", "x", "y", "b", "c"}) list.Append(QString::fromLatin1(name), 0, false);
    }
    // The number of padding items, which is also the position of "a".
    qint64 Base() const { return GetParam(); }
    CountingList list;
};

TEST_P(NamedValuesCache, InsertShiftsCachedPosition) {
    // This first lookup caches b's position, and the insert at 0 has to shift that position by
    // one.
    ASSERT_EQ(list.PosOfName(QStringLiteral("b")), Base() + 3);
    list.Insert(0, QStringLiteral("z"), 0, false);
    EXPECT_EQ(list.PosOfName(QStringLiteral("B")), Base() + 4);
    // An insertion after the cached item keeps it.
    list.Insert(list.Count(), QStringLiteral("tail"), 0, false);
    // Snapshot of the fresh-search count; the next lookup must leave it unchanged.
    const int searches = list.eiSearches;
    EXPECT_EQ(list.PosOfName(QStringLiteral("b")), Base() + 4);
    EXPECT_EQ(list.eiSearches, searches);
}

TEST_P(NamedValuesCache, InsertOfSameNameBeforeCachedItem) {
    ASSERT_EQ(list.PosOfName(QStringLiteral("b")), Base() + 3);
    // The new "B" at 1 becomes the first match, ahead of the cached Base()+3, so the lookup gives
    // 1 and the value 9.
    list.Insert(1, QStringLiteral("B"), 9, false);
    EXPECT_EQ(list.PosOfName(QStringLiteral("b")), 1);
    EXPECT_EQ(list.Value(QStringLiteral("b")).Int64Value(), 9);
}

TEST_P(NamedValuesCache, DeleteShiftsCachedPosition) {
    ASSERT_EQ(list.PosOfName(QStringLiteral("b")), Base() + 3);
    // Position 1 comes before b in both settings (x or a padding item), so b moves down by one.
    list.Delete(1);
    EXPECT_EQ(list.PosOfName(QStringLiteral("b")), Base() + 2);
    // Deleting the cached item itself: b is no longer found, and c moves into its place.
    list.Delete(list.PosOfName(QStringLiteral("b")));
    EXPECT_EQ(list.PosOfName(QStringLiteral("b")), -1);
    EXPECT_EQ(list.PosOfName(QStringLiteral("c")), Base() + 2);
}

TEST_P(NamedValuesCache, UniqueAppendKeepsCacheAndFindsNewItem) {
    ASSERT_EQ(list.PosOfName(QStringLiteral("b")), Base() + 3);
    list.Append(QStringLiteral("B"), 1, true);  // skipped: cached lookup answers
    // "new" is absent, so it is appended after the five named items, at Base()+5.
    list.Append(QStringLiteral("new"), 1, true);
    EXPECT_EQ(list.Count(), Base() + 6);
    EXPECT_EQ(list.PosOfName(QStringLiteral("NEW")), Base() + 5);
    const int searches = list.eiSearches;
    // Exists and Value by name both go through PosOfName, and the unchanged counter shows that
    // both were answered by the cache.
    EXPECT_TRUE(list.Exists(QStringLiteral("new")));
    EXPECT_EQ(list.Value(QStringLiteral("new")).Int64Value(), 1);
    EXPECT_EQ(list.eiSearches, searches);  // the cache answered twice
    // A failed lookup leaves nothing cached: the name appended later is found.
    EXPECT_EQ(list.PosOfName(QStringLiteral("later")), -1);
    list.Append(QStringLiteral("later"), 2, false);
    EXPECT_EQ(list.PosOfName(QStringLiteral("later")), Base() + 6);
    // A duplicate appended later does not take over the first match.
    list.Append(QStringLiteral("A"), 3, false);
    // "a" is still found at Base(), ahead of the "A" just appended.
    EXPECT_EQ(list.PosOfName(QStringLiteral("a")), Base());
}

TEST_P(NamedValuesCache, AssigningNameDropsStaleCache) {
    // Assigning the cached item's name: the old name is searched again.
    ASSERT_EQ(list.PosOfName(QStringLiteral("b")), Base() + 3);
    // Replacing the cached item's name means b is no longer found at all.
    list.Name(Base() + 3, QStringLiteral("q"));
    EXPECT_EQ(list.PosOfName(QStringLiteral("b")), -1);
    EXPECT_EQ(list.PosOfName(QStringLiteral("Q")), Base() + 3);

    // An earlier item taking the cached name becomes the first match.
    ASSERT_EQ(list.PosOfName(QStringLiteral("c")), Base() + 4);
    // Base()+1 held x; as "C" it now comes before c at Base()+4.
    list.Name(Base() + 1, QStringLiteral("C"));
    EXPECT_EQ(list.PosOfName(QStringLiteral("c")), Base() + 1);

    // Renaming the first of two items of a name finds the second.
    list.Rename(QStringLiteral("c"), QStringLiteral("d"));
    EXPECT_EQ(list.PosOfName(QStringLiteral("c")), Base() + 4);
    EXPECT_EQ(list.PosOfName(QStringLiteral("d")), Base() + 1);
}

TEST_P(NamedValuesCache, SortAndClearDropCache) {
    ASSERT_EQ(list.PosOfName(QStringLiteral("a")), Base());
    // "a" is the smallest of all names here, padding "p" names included, so after sorting it lands
    // at 0.
    list.SortByName(0);
    EXPECT_EQ(list.Name(list.PosOfName(QStringLiteral("a"))), QStringLiteral("a"));
    EXPECT_EQ(list.PosOfName(QStringLiteral("a")), 0);
    list.SortByValue(Variant::TypeBoolean, 0);  // no reordering, cache dropped all the same
    const int searches = list.eiSearches;
    list.PosOfName(QStringLiteral("a"));
    // Exactly one fresh search shows that the sort dropped the cache.
    EXPECT_EQ(list.eiSearches, searches + 1);
    list.Clear();
    EXPECT_EQ(list.PosOfName(QStringLiteral("a")), -1);
    // After Clear, the unique append must not be skipped, since nothing is left to match.
    list.Append(QStringLiteral("a"), 1, true);
    EXPECT_EQ(list.PosOfName(QStringLiteral("a")), 0);
}

TEST_P(NamedValuesCache, IndexFoldsLikeTheComparison) {
    // Letters outside ASCII that fold onto ASCII ones (Kelvin sign, long s)
    // and umlauts find the same item with and without the index.
    list.Append(QStringLiteral("\u212Aey"), 1, false);
    list.Append(QStringLiteral("Gro\u017F"), 2, false);
    list.Append(QStringLiteral("Übung"), 3, false);
    EXPECT_EQ(list.Value(QStringLiteral("KEY")).Int64Value(), 1);
    EXPECT_EQ(list.Value(QStringLiteral("gros")).Int64Value(), 2);
    EXPECT_EQ(list.Value(QStringLiteral("übung")).Int64Value(), 3);
    // An umlaut does not fold to the plain letter, so "ubung" finds nothing.
    EXPECT_TRUE(list.Value(QStringLiteral("ubung")).IsNil());
    // ASCII signs a case bit apart are no letters: "[" is not "{", "@" not "`".
    list.Append(QStringLiteral("a[1@"), 4, false);
    EXPECT_EQ(list.Value(QStringLiteral("A[1@")).Int64Value(), 4);
    EXPECT_TRUE(list.Value(QStringLiteral("a{1@")).IsNil());
    EXPECT_TRUE(list.Value(QStringLiteral("a[1`")).IsNil());
    // A shorter name is no match, even though it is a prefix.
    EXPECT_TRUE(list.Value(QStringLiteral("a[1")).IsNil());
}

// Runs every test once with no padding and once with 200 padding items, which Base() adds to the
// expected positions.
INSTANTIATE_TEST_SUITE_P(SmallAndIndexed, NamedValuesCache, ::testing::Values(0, 200));

// Random edits on a list with many duplicate names (in mixed letter case):
// after every edit, every name is found where a plain search of Names() finds
// it. Covers the kept-in-step index (deletes and renames of the first of
// several items, inserts before it), the kept-in-step name hashes of small
// lists, and lists that grow and shrink across the index threshold.
TEST(NamedValuesIndex, EditsKeepLookupsEqualToAPlainSearch) {
    struct Case {
        const char* name;
        int start;        // items before the edits
        int shrinkAbove;  // deletes only while the list holds more
    };
    // "indexed" starts at 120 and deletes only above 200, "small" stays about 30, and the third
    // starts at 50 and deletes above 64.
    const Case cases[] = {{"indexed", 120, 200}, {"small", 10, 30}, {"across the threshold", 50, 64}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 30 plain names, the null name, an umlaut name, and a name with the Kelvin sign beside
        // "key", which it matches ignoring case; with random letter case, duplicate names are
        // frequent.
        const QStringList pool = [] {
            QStringList names;
            for (int i = 0; i < 30; ++i) names << QStringLiteral("Name%1").arg(i);
            names << QString() << QStringLiteral("Übung") << QStringLiteral("\u212Aey") << QStringLiteral("key");
            return names;
        }();
        // Reference answer: the first index whose name equals the given one ignoring case, or -1.
        auto plainSearch = [](const QStringList& names, const QString& name) -> qint64 {
            for (qsizetype i = 0; i < names.size(); ++i) {
                if (QString::compare(names[i], name, Qt::CaseInsensitive) == 0)
                    return i;
            }
            return -1;
        };
        // A fixed seed makes every run take the same steps, so a failing step can be replayed.
        quint32 seed = 12345;
        auto random = [&seed](qint64 below) {
            seed = seed * 1664525u + 1013904223u;
            // A bound of 0 gives 0 without a modulo by zero; on an empty list random(count) yields
            // 0, and Delete ignores that position.
            return below <= 0 ? qint64(0) : qint64((seed >> 8) % quint32(below));
        };
        auto anyName = [&] {
            const QString name = pool[random(pool.size())];
            // Upper case half of the time, so each name turns up in two letter cases.
            return random(2) ? name.toUpper() : name;
        };

        // other only receives the items that Move takes out.
        CNamedValues list, other;
        for (int i = 0; i < c.start; ++i) list.Append(anyName(), i, false);
        for (int step = 0; step < 3000; ++step) {
            const qint64 count = list.Count();
            // Cases 6 to 8 remove items and are drawn only while the list holds more than
            // shrinkAbove; otherwise only the adding and renaming cases 0 to 5 occur.
            switch (random(count > c.shrinkAbove ? 9 : 6)) {
            case 0: list.Append(anyName(), step, false); break;
            case 1: list.Append(anyName(), step, true); break;
            // The bound count+1 lets Insert also place at the end.
            case 2: list.Insert(random(count + 1), anyName(), step, false); break;
            case 3: if (count > 0) list.Name(random(count), anyName()); break;
            case 4: list.Rename(anyName(), anyName()); break;
            case 5: list.Change(anyName(), step, true); break;
            case 6: list.Delete(random(count)); break;
            case 7: list.DeleteByName(anyName()); break;
            case 8: list.Move(&other, anyName()); break;
            }
            // A full sort every 500 steps checks that lookups still hold after all items are
            // reordered.
            if (step % 500 == 499)
                list.SortByName(0);
            const QStringList names = list.Names();
            for (const QString& name : pool) {
                SCOPED_TRACE(QStringLiteral("step %1, name %2").arg(step).arg(name).toStdString());
                // Each pool name is looked up as stored and lowercased, and both must match the
                // plain search.
                ASSERT_EQ(list.PosOfName(name), plainSearch(names, name));
                ASSERT_EQ(list.PosOfName(name.toLower()), plainSearch(names, name));
            }
        }
        // Shows that Move was drawn and took at least one item.
        EXPECT_GT(other.Count(), 0);
    }
}

// ---------------------------------------------------------------------------
// Text forms, merging and sorting
// ---------------------------------------------------------------------------

TEST(NamedValuesText, ConstructorFromLines) {
    // A line without "=" gives an empty value, only the first "=" splits, "%0D%0A" becomes a line
    // break and repeated names are kept; every value is text.
    const CNamedValues list(QStringList{"a=1", "b", "c=x=y", "d=", "t=1%0D%0A2", "a=again"});
    EXPECT_EQ(Dump(list), QStringLiteral("a=1;b=;c=x=y;d=;t=1\n2;a=again"));
    for (qint64 i = 0; i <= list.Last(); ++i) EXPECT_EQ(list.Value(i).Kind(), Variant::TypeText) << i;
    EXPECT_EQ(CNamedValues(QStringList()).Count(), 0);
}

TEST(NamedValuesText, AppendItems) {
    struct Case {
        const char* text;
        bool unique;
        bool valueFirst;
        const char* expected;
    } cases[] = {
        {"a=1;b=2;", false, false, "a=1;b=2"},
        {"a=1;b=2; \t", false, false, "a=1;b=2"},
        {"a=1;;b=2", false, false, "a=1;=;b=2"},
        {"x", false, false, "x=x"},
        {"x=", false, false, "x="},
        {"1=a", false, true, "a=1"},
        {"a=1;A=2", true, false, "a=1"},
        {"a=1;A=2", false, false, "a=1;A=2"},
        {"k=v=w", false, false, "k=v=w"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CNamedValues list;
        // Arguments: text, clear flag, unique flag, item separator, name separator, and
        // value-first flag, which swaps the two sides.
        list.AppendItems(QString::fromUtf8(c.text), false, c.unique, QStringLiteral(";"), QStringLiteral("="),
                         c.valueFirst);
        EXPECT_EQ(Dump(list), QString::fromUtf8(c.expected));
        for (qint64 i = 0; i <= list.Last(); ++i) EXPECT_EQ(list.Value(i).Kind(), Variant::TypeText);
    }
    CNamedValues list;
    list.Append(QStringLiteral("old"), 1, false);
    // Clearing with a null text empties the list and adds nothing.
    list.AppendItems(QString(), true, false, QStringLiteral(";"), QStringLiteral("="), false);
    EXPECT_EQ(list.Count(), 0);
    list.AppendItems(QStringLiteral("a=1"), false, false, QStringLiteral(";"), QStringLiteral("="), false);
    // Later calls without clearing append to what is there.
    list.AppendItems(QStringLiteral("b=2"), false, false, QStringLiteral(";"), QStringLiteral("="), false);
    EXPECT_EQ(Dump(list), QStringLiteral("a=1;b=2"));
}

TEST(NamedValuesText, AppendNamesWithEmptyValue) {
    CNamedValues list;
    // Both duplicates are added, each with an empty text value rather than nil.
    list.AppendNamesWithEmptyValue(QStringList{"a", "a"});
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Value(1).Kind(), Variant::TypeText);
    EXPECT_FALSE(list.Value(1).IsNil());
}

TEST(NamedValuesText, AppendValuesUniqueSkipsOtherwiseOverwrites) {
    auto target = Make({{"a", 1}, {"b", 2}});
    const auto other = Make({{"B", 20}, {"c", 30}});
    // Unique: B matches b and is skipped, and c is added; without unique, b and c both exist, so
    // their values are overwritten in place.
    target->AppendValues(other.get(), false, true);
    EXPECT_EQ(Dump(*target), QStringLiteral("a=1;b=2;c=30"));
    target->AppendValues(other.get(), false, false);
    EXPECT_EQ(Dump(*target), QStringLiteral("a=1;b=20;c=30"));

    const auto twice = Make({{"a", 1}, {"a", 2}});
    CNamedValues overwrite, keep;
    // Without unique, the second "a" overwrites the first, giving 2; with unique, the first value
    // 1 stays.
    overwrite.AppendValues(twice.get(), false, false);
    keep.AppendValues(twice.get(), false, true);
    EXPECT_EQ(Dump(overwrite), QStringLiteral("a=2"));
    EXPECT_EQ(Dump(keep), QStringLiteral("a=1"));

    // Clearing with a null source leaves the target empty.
    target->AppendValues(nullptr, true, false);
    EXPECT_EQ(target->Count(), 0);

    // Object values are shared, not copied.
    auto nested = std::make_shared<CNamedValues>();
    const auto source = Make({{"n", Variant(nested)}});
    target->AppendValues(source.get(), true, false);
    EXPECT_EQ(target->Value(QStringLiteral("n")).ObjectAs<CNamedValues>(), nested);
}

TEST(NamedValuesText, AppendValuesAllOfItselfDoublesOnce) {
    auto list = Make({{"a", 1}, {"b", 2}});
    // Only the two items present at the start are copied, so the list doubles exactly once.
    list->AppendValuesAll(list.get());
    EXPECT_EQ(Dump(*list), QStringLiteral("a=1;b=2;a=1;b=2"));
    // A null source adds nothing and does not clear.
    list->AppendValuesAll(nullptr);
    EXPECT_EQ(list->Count(), 4);
}

TEST(NamedValuesText, Move) {
    auto here = Make({{"x", 5}, {"y", 6}});
    auto target = Make({{"x", 1}});
    // The item leaves here, and the target's existing x takes the moved value 5.
    here->Move(target.get(), QStringLiteral("X"));
    EXPECT_EQ(Dump(*target), QStringLiteral("x=5"));
    EXPECT_EQ(Dump(*here), QStringLiteral("y=6"));

    auto empty = std::make_shared<CNamedValues>();
    auto from = Make({{"x", 5}});
    from->Move(empty.get(), QStringLiteral("X"));
    // An empty target gets the item under the name passed, "X", not the source's "x".
    EXPECT_EQ(Dump(*empty), QStringLiteral("X=5"));
    EXPECT_EQ(from->Count(), 0);

    here->Move(nullptr, QStringLiteral("y"));
    // A null target and a missing name both change nothing.
    here->Move(target.get(), QStringLiteral("missing"));
    // Moving into the same list keeps the item instead of losing it.
    here->Move(here.get(), QStringLiteral("y"));
    EXPECT_EQ(Dump(*here), QStringLiteral("y=6"));
}

TEST(NamedValuesText, DeleteDuplicateValues) {
    auto list = Make({{"a", 1}, {"b", 2}, {"c", 1}, {"d", 3}, {"e", 2}});
    // Each item whose value equals an earlier one is removed, and the earliest is kept.
    list->DeleteDuplicateValues();
    EXPECT_EQ(Dump(*list), QStringLiteral("a=1;b=2;d=3"));
    // Equal by comparison ("x" and "X") or by identical text form (1 and "1").
    auto mixed = Make({{"a", "x"}, {"b", "X"}, {"c", 1}, {"d", "1"}});
    mixed->DeleteDuplicateValues();
    EXPECT_EQ(Dump(*mixed), QStringLiteral("a=x;c=1"));
}

TEST(NamedValuesText, DeleteIdenticalValues) {
    auto list = Make({{"a", "Yes"}, {"A", "Yes"}, {"a", "yes"}, {"b", "Yes"}});
    const auto other = Make({{"a", "Yes"}});
    // Names match ignoring case but values must be identical text, so both "Yes" items named a or
    // A go, while a=yes (value case differs) and b (name differs) stay.
    list->DeleteIdenticalValues(other.get());
    EXPECT_EQ(Dump(*list), QStringLiteral("a=yes;b=Yes"));
    // A null list removes nothing.
    list->DeleteIdenticalValues(nullptr);
    EXPECT_EQ(list->Count(), 2);
}

TEST(NamedValuesText, IniStreamEscapesLineEnds) {
    const auto list = Make({{"a", "1"}, {"b", "first\r\nsecond\nthird"}});
    // IniStream ends every line with CRLF, the last included, and writes a line break inside a
    // value, CRLF or LF alike, as "%0D%0A"; the UTF-8 form has no trailing CRLF.
    EXPECT_EQ(list->IniStream(), QStringLiteral("a=1\r\nb=first%0D%0Asecond%0D%0Athird\r\n"));
    EXPECT_EQ(list->IniStreamUTF8(), QByteArray("a=1\r\nb=first%0D%0Asecond%0D%0Athird"));
    const auto umlaut = Make({{"Größe", "ä"}});
    // Names and values outside ASCII come out as UTF-8 bytes.
    EXPECT_EQ(umlaut->IniStreamUTF8(), QByteArray("Gr\xC3\xB6\xC3\x9F"
                                                  "e=\xC3\xA4"));
    EXPECT_EQ(CNamedValues().IniStream(), QString());
    EXPECT_EQ(CNamedValues().IniStreamUTF8(), QByteArray());

    // What IniStream writes, the line constructor reads back.
    const CNamedValues back(list->IniStream().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts));
    EXPECT_EQ(back.Value(QStringLiteral("b")).StringValue(), QStringLiteral("first\nsecond\nthird"));
}

TEST(NamedValuesText, ItemsAsText) {
    EXPECT_EQ(Make({{"a", 1}, {"b", 2}})->ItemsAsText(QStringLiteral(", ")), QStringLiteral("a=1, b=2"));
    EXPECT_EQ(CNamedValues().ItemsAsText(QStringLiteral(", ")), QString());
}

TEST(NamedValuesText, SortByValue) {
    auto doubles = Make({{"x", 10.5}, {"y", 2.7}, {"z", 2.2}});
    // Mode 0 sorts the doubles ascending.
    doubles->SortByValue(Variant::TypeDouble, 0);
    EXPECT_EQ(Dump(*doubles), QStringLiteral("z=2.2;y=2.7;x=10.5"));

    auto texts = Make({{"n", "9"}, {"t", "10"}});
    texts->SortByValue(Variant::TypeText, 0);
    // As text "10" comes before "9", while as Int64 9 comes before 10.
    EXPECT_EQ(Dump(*texts), QStringLiteral("t=10;n=9"));
    texts->SortByValue(Variant::TypeInt64, 0);
    EXPECT_EQ(Dump(*texts), QStringLiteral("n=9;t=10"));

    auto unchanged = Make({{"b", true}, {"a", false}});
    unchanged->SortByValue(Variant::TypeBoolean, 0);
    // Booleans print as True and False, and the test expects this sort to keep their order.
    EXPECT_EQ(Dump(*unchanged), QStringLiteral("b=True;a=False"));

    auto umlauts = Make({{"1", "Zebra"}, {"2", "Äpfel"}, {"3", "Birne"}});
    // Mode 1 puts "Äpfel" among the A words rather than after Z.
    umlauts->SortByValue(Variant::TypeText, 1);
    EXPECT_EQ(Dump(*umlauts), QStringLiteral("2=Äpfel;3=Birne;1=Zebra"));
}

TEST(NamedValuesText, SortByNameModes) {
    auto list = Make({{"Birne", 1}, {"Äpfel", 2}, {"apfel", 3}, {"Zitrone", 4}});
    list->SortByName(0);  // plain text order: "Ä" after "Z"
    EXPECT_EQ(Dump(*list), QStringLiteral("apfel=3;Birne=1;Zitrone=4;Äpfel=2"));
    // Modes 1 and -1 both place Äpfel among the A words, which leaves Birne third and Zitrone
    // last.
    list->SortByName(1);
    EXPECT_EQ(list->Name(2), QStringLiteral("Birne"));
    EXPECT_EQ(list->Name(3), QStringLiteral("Zitrone"));
    list->SortByName(-1);
    EXPECT_EQ(list->Name(2), QStringLiteral("Birne"));

    // Mode 2 spells umlauts as two letters: "aepfel" before "af".
    auto two = Make({{"af", 1}, {"äpfel", 2}});
    two->SortByName(2);
    EXPECT_EQ(Dump(*two), QStringLiteral("äpfel=2;af=1"));
    two->SortByName(1);  // "apfel" after "af"
    EXPECT_EQ(Dump(*two), QStringLiteral("af=1;äpfel=2"));

    // Accents fold; "ß" counts as "ss" in every mode but 0.
    auto accents = Make({{"Éclair", 1}, {"Dorf", 2}, {"Straße", 3}, {"Strasse", 4}, {"Strast", 5}});
    // Mode 1 sorts É as E after D; Straße counts as Strasse, the expectation keeps it ahead of
    // Strasse as in the input, and Strast comes after both.
    accents->SortByName(1);
    EXPECT_EQ(Dump(*accents), QStringLiteral("Dorf=2;Éclair=1;Straße=3;Strasse=4;Strast=5"));
}
