// Hyphenator: words are lowered and encoded in the dictionary's character set, hyphenated by
// the Hyphen library, and the points mapped back to UTF-16 offsets.
#include "layout/Hyphenator.h"

#include "core/Exception.h"
#include "core/Log.h"
#include "core/String.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <hyphen.h>
#include <map>
#include <mutex>

namespace Layout {

namespace {

const char* const kSource = "Hyphenator";

HyphenDict* dict(void* d) {
    return static_cast<HyphenDict*>(d);
}

// The first line of a dictionary names its character set; anything else is not one.
bool readCharset(const std::string& path, std::string& charset) {
    std::ifstream in(path, std::ios::binary);
    if (!in || !std::getline(in, charset)) {
        return false;
    }
    while (!charset.empty() && (charset.back() == '\r' || charset.back() == ' ')) {
        charset.pop_back();
    }
    return charset == "UTF-8" || charset.rfind("ISO8859-", 0) == 0 ||
           charset.rfind("ISO-8859-", 0) == 0 || charset == "KOI8-R" ||
           charset.rfind("microsoft-cp", 0) == 0;
}

// Lower case as the dictionaries store their patterns.
char32_t lower(char32_t c) {
    if (c < 0x80) {
        return c >= 'A' && c <= 'Z' ? c + 32 : c;
    }
    // Latin-1, Latin Extended-A, Greek and Cyrillic capitals: the dictionaries' alphabets.
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3AB) ||
        (c >= 0x410 && c <= 0x42F)) {
        return c + 32;
    }
    if (c >= 0x100 && c <= 0x17F && (c & 1) == 0 && c != 0x130) {
        return c + 1;
    }
    return c;
}

}  // namespace

Hyphenator::Hyphenator(void* newDictionary, bool newLatin1)
    : dictionary(newDictionary), latin1(newLatin1) {}

Hyphenator::~Hyphenator() {
    hnj_hyphen_free(dict(dictionary));
}

std::vector<std::string> Hyphenator::getSearchPath() {
    std::vector<std::string> folders;
    if (const char* env = std::getenv("DRAWINGM_HYPHEN_PATH")) {
        std::string list(env);
        std::size_t from = 0;
        while (from <= list.size()) {
            const std::size_t colon = std::min(list.find(':', from), list.size());
            if (colon > from) {
                folders.push_back(list.substr(from, colon - from));
            }
            from = colon + 1;
        }
    }
    for (const char* folder :
         {"/usr/share/hyphen", "/usr/local/share/hyphen", "/usr/share/myspell/dicts"}) {
        folders.emplace_back(folder);
    }
    return folders;
}

Core::SmartPtr<Hyphenator> Hyphenator::fromFile(const std::string& path) {
    std::string charset;
    if (!readCharset(path, charset)) {
        CORE_THROW(Core::Exception("Hyphenator::fromFile: " + path +
                                   " is not a hyphenation dictionary: it cannot be read or its "
                                   "first line names no character set"),
                   kSource);
    }
    HyphenDict* loaded = hnj_hyphen_load(path.c_str());
    if (loaded == nullptr) {
        CORE_THROW(Core::Exception("Hyphenator::fromFile: " + path + " cannot be loaded"), kSource);
    }
    return Core::SmartPtr<Hyphenator>(new Hyphenator(loaded, charset != "UTF-8"));
}

Core::SmartPtr<Hyphenator> Hyphenator::forLanguage(const std::string& language) {
    static std::mutex mutex;
    static std::map<std::string, Core::SmartPtr<Hyphenator>> loaded;
    std::lock_guard<std::mutex> lock(mutex);
    const auto found = loaded.find(language);
    if (found != loaded.end()) {
        return found->second;
    }
    std::string tag = language;
    for (char& c : tag) {
        c = c == '-' ? '_' : c;
    }
    std::vector<std::string> names = {"hyph_" + tag + ".dic"};
    if (tag.find('_') != std::string::npos) {
        names.push_back("hyph_" + tag.substr(0, tag.find('_')) + ".dic");
    }
    Core::SmartPtr<Hyphenator> result;
    std::string reason = "no dictionary hyph_" + tag + ".dic is installed";
    for (const std::string& name : names) {
        for (const std::string& folder : getSearchPath()) {
            const std::string path = folder + "/" + name;
            std::error_code error;
            if (result.isNull() && std::filesystem::is_regular_file(path, error)) {
                try {
                    result = fromFile(path);
                } catch (const Core::Exception& e) {
                    reason = e.getMessage().toUTF8();
                }
            }
        }
    }
    if (result.isNull()) {
        Core::Log::warning(Core::String("Hyphenation for \"" + language + "\" is off: " + reason +
                                        " (Debian: the hyphen-* packages)"));
    }
    loaded.emplace(language, result);
    return result;
}

std::vector<uint32_t> Hyphenator::hyphenate(const std::u16string& word) const {
    std::vector<uint32_t> points;
    if (word.empty() || word.size() > kMaxWordLength) {
        return points;
    }
    // The word in the dictionary's encoding, and for each byte the code unit it starts at.
    std::string bytes;
    std::vector<uint32_t> unitOf;
    for (std::size_t i = 0; i < word.size(); ++i) {
        char32_t c = word[i];
        const std::size_t start = i;
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < word.size() && word[i + 1] >= 0xDC00 &&
            word[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (word[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c < 0xE000) {
            return points;
        }
        c = lower(c);
        if (latin1) {
            if (c > 0xFF) {
                return points;
            }
            bytes += static_cast<char>(c);
        } else {
            std::u16string lowered;
            if (c >= 0x10000) {
                lowered += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
                lowered += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
            } else {
                lowered += static_cast<char16_t>(c);
            }
            bytes += Core::String(lowered).toUTF8();
        }
        unitOf.resize(bytes.size(), static_cast<uint32_t>(start));
    }
    std::vector<char> hyphens(bytes.size() + 5, '0');
    char** rep = nullptr;
    int* pos = nullptr;
    int* cut = nullptr;
    HyphenDict* d = dict(dictionary);
    const int lhmin = d->lhmin > 0 ? d->lhmin : 2;
    const int rhmin = d->rhmin > 0 ? d->rhmin : 2;
    hnj_hyphen_hyphenate3(d, bytes.data(), static_cast<int>(bytes.size()), hyphens.data(), nullptr,
                          &rep, &pos, &cut, lhmin, rhmin, 0, 0);
    for (std::size_t b = 0; b + 1 < bytes.size(); ++b) {
        // An odd digit after byte b: a hyphen may follow it, at a character's last byte only.
        // Non-standard points (a letter changes at the break, "Schiff=fahrt") are left out.
        const bool standard = rep == nullptr || rep[b] == nullptr;
        if ((hyphens[b] & 1) != 0 && standard && unitOf[b + 1] != unitOf[b]) {
            points.push_back(unitOf[b + 1]);
        }
    }
    if (rep != nullptr) {
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            std::free(rep[i]);
        }
        std::free(rep);
        std::free(pos);
        std::free(cut);
    }
    return points;
}

}  // namespace Layout
