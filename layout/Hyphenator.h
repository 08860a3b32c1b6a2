// Hyphenator: hyphenation points of words from a pattern dictionary of the Hyphen library,
// found at run time in the system's dictionary folders.
#ifndef LAYOUT_HYPHENATOR_H
#define LAYOUT_HYPHENATOR_H

#include "core/Object.h"
#include "core/SmartPtr.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Layout {

/// Thread-safe: a dictionary is only read once loaded.
class Hyphenator : public Core::Object {
public:
    ~Hyphenator() override;
    Hyphenator(const Hyphenator&) = delete;
    Hyphenator& operator=(const Hyphenator&) = delete;

    /// The dictionary for a language tag ("en-US", "en_US", "de"): hyph_<tag>.dic, then
    /// hyph_<language>.dic, in the folders of `getSearchPath`; loaded once per process. Null
    /// when none is installed or it cannot be read: one warning per tag says so, and text in
    /// that language is not hyphenated.
    static Core::SmartPtr<Hyphenator> forLanguage(const std::string& language);
    /// The dictionary in `path`. Throws `Core::Exception` when the file cannot be read or does
    /// not start with a character set line.
    static Core::SmartPtr<Hyphenator> fromFile(const std::string& path);

    /// The folders searched, in order: those of DRAWINGM_HYPHEN_PATH (colon-separated), then
    /// /usr/share/hyphen, /usr/local/share/hyphen and /usr/share/myspell/dicts.
    static std::vector<std::string> getSearchPath();

    /// The offsets in `word` (UTF-16 code units from its start) before which a hyphen may
    /// go, ascending, keeping the dictionary's minimum lengths at both ends. Words longer
    /// than `kMaxWordLength` units, or with letters the dictionary's character set lacks,
    /// have none.
    std::vector<uint32_t> hyphenate(const std::u16string& word) const;

    static constexpr std::size_t kMaxWordLength = 100;

private:
    Hyphenator(void* newDictionary, bool newLatin1);

    void* dictionary;
    // ISO 8859-1 dictionaries take one byte a letter, the others UTF-8.
    bool latin1;
};

}  // namespace Layout

#endif  // LAYOUT_HYPHENATOR_H
