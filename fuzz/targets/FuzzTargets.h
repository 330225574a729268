#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// The fuzz targets: each takes one input, runs a parser on it and checks a
// round-trip property. The libFuzzer programs (fuzz/FuzzMain.cpp, built by
// scripts/fuzz) and the corpus replay among the tests (tests/fuzz) call the
// same functions, so every input that once failed keeps being checked.
//
// A property that does not hold goes to the failure handler: by default a
// message on stderr and abort(), which libFuzzer records as a crash with its
// input. Every target answers 0 (libFuzzer's "keep going").
namespace FuzzTargets {

using FailureHandler = std::function<void(const std::string& what)>;
// Replaces the failure handler; an empty function restores the default.
void SetFailureHandler(FailureHandler handler);
void Fail(const std::string& what);

// The INI reader and writer in the mode the first byte picks (its value
// modulo 3: default, WindowsANSI, WindowsANSIorUTF8; "0", "1" and "2" in the
// corpus files) on the rest of the input as the file, after the edits by code
// that the first byte / 3 picks (set, delete, section delete, new section):
// the save refuses exactly the names that cannot be read back, and nothing
// the file gave, only what an edit set; the file saved
// by rename and rewritten in place holds the save's bytes; loading it gives
// the store as the mode's encoding holds it (what it lacks as "?", names that
// became equal merged); from then on save and load change nothing.
int IniRoundTrip(const uint8_t* data, size_t size);
// The INI target saves to disk for every input (the corpus replay), or for
// one input in n, picked by the input's hash so that an input always takes
// the same path: the libFuzzer program asks for that, since the saves to disk
// would otherwise take half of its time. The other inputs are loaded again
// from the save's bytes.
void SetIniDiskShare(unsigned n);
inline constexpr unsigned kIniDiskShareOfFuzzer = 8;
// The storage-text readers (integers, floats, dates, colours, booleans, hex
// bytes) on the input as UTF-8: what a reader gives, written and read again,
// gives the same value.
int StorageTexts(const uint8_t* data, size_t size);
// JSON text into named values and back: the JSON written is the input as the
// conversion's rules map it (members with the empty name dropped, arrays kept
// by the kind of their first element, ...), converting it again gives it back,
// and its text parses to it. The parsers of web answers, with the web client's
// size and depth limits, read the text as nlohmann's parser does: JSON_Parse
// the same item (too deep beyond the limit), JSON_ParseToNamedValues the list
// of that item when it is an object.
int JsonNamedValues(const uint8_t* data, size_t size);
// The colon path text: decoding the text of a native path gives the path
// back, and decoding any text gives a path whose text decodes to it again.
int PathText(const uint8_t* data, size_t size);

struct Target {
    const char* name;  // the folder of its corpus: fuzz/corpus/<name>
    int (*run)(const uint8_t* data, size_t size);
};
inline constexpr Target kTargets[] = {
    {"ini", IniRoundTrip}, {"storage_texts", StorageTexts}, {"json", JsonNamedValues}, {"path_text", PathText}};

}  // namespace FuzzTargets
