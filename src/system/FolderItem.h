#pragma once

#include <QString>

// A reference to a place in the file system: a file or folder that may or may
// not exist, or "none" (the null reference).
//
// Why a value type of its own and not QFileInfo or a bare QString:
//  - "none" must be a first-class value: every file operation accepts a missing
//    reference and answers with its empty result. A default-constructed
//    FolderItem is none; a QString path would make the empty text ambiguous.
//  - QFileInfo caches what it has read, so an item deleted or created a moment
//    ago could still answer with the old state. A FolderItem holds only the
//    cleaned absolute native path and asks the file system afresh on every
//    question (Exists, IsFolder, ...), like the platform's file references.
//  - Copies are cheap (one implicitly shared QString), so items are passed and
//    returned by value everywhere.
//
// Existence is judged without following a final symbolic link: a link is an
// entry of its folder even when its target is missing, and it is the link
// that is counted or deleted, never what it points to.
//
// The program's text form of an absolute path (colon-separated, volume name
// first, see AbsolutePathFromNative) is also defined here, with its inverse,
// so that the text form and the reference always agree.
class FolderItem final {
public:
    // The null reference ("none").
    FolderItem() = default;
    // A reference to the native path. A relative path is taken relative to the
    // current folder; the path is cleaned ("a//b/../c" -> "a/c"). The empty
    // text gives none.
    explicit FolderItem(const QString& nativePath);

    static FolderItem FromNativePath(const QString& nativePath) { return FolderItem(nativePath); }

    bool IsNull() const { return esPath.isEmpty(); }
    explicit operator bool() const { return !IsNull(); }

    // Cleaned absolute native path with "/" separators; "" for none. A folder's
    // path carries no trailing "/" (except the root "/").
    QString NativePath() const { return esPath; }

    // The last element of the path ("" for none and for the root).
    QString Name() const;
    // The name as the file browser shows it. This platform neither hides
    // extensions nor translates names, so it equals Name().
    QString DisplayName() const;

    // True when an entry exists at the place (a dangling link counts).
    bool Exists() const;
    // True when the place is an existing folder (following links, as a link to
    // a folder opens like the folder).
    bool IsFolder() const;
    // True when the item is a symbolic link.
    bool IsSymLink() const;
    // True for the root of the file system.
    bool IsRoot() const;
    // Hidden items: names starting with "." on this platform. Hiddenness follows
    // from the name, so there is nothing to make visible or hide again.
    bool IsHidden() const;
    bool Visible() const { return !IsNull() && !IsHidden(); }

    // The containing folder; none for the root and for none.
    FolderItem Parent() const;
    // The entry of that name inside this item; none when this is none or the
    // name is empty, ".", "..", or holds a "/".
    FolderItem Child(const QString& name) const;

    // Size in bytes of an existing file, 0 otherwise.
    qint64 Length() const;

    // Same place (exact native path comparison).
    friend bool operator==(const FolderItem& a, const FolderItem& b) { return a.esPath == b.esPath; }
    friend bool operator!=(const FolderItem& a, const FolderItem& b) { return !(a == b); }

    // The name of the root volume in absolute path texts. This platform has one
    // tree below "/", so every absolute path text starts with this volume.
    static QString RootVolumeName();

    // Native path -> absolute path text: the volume name, then every element,
    // joined by ":" ("/home/anna/a.txt" -> "<volume>:home:anna:a.txt"; "/" ->
    // "<volume>:"). A ":" inside an element becomes "/" (and back in the
    // inverse), as the system's colon style does. No trailing ":" is added here;
    // modExtends::Data_AbsolutePath adds it for folders. "" for an empty path.
    static QString AbsolutePathFromNative(const QString& nativePath);
    // Absolute path text -> native path: the inverse. The first element must be
    // the root volume's name (letter case not counted); the text must hold at
    // least one ":". Empty elements are skipped. Anything else gives "" (the
    // text cannot be converted).
    static QString NativeFromAbsolutePath(const QString& absolutePath);

private:
    QString esPath;
};
