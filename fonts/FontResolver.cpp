// FontResolver: one fontconfig configuration per resolver, used under the resolver's lock, and
// maps of every answer given, so each request reaches fontconfig once.
#include "fonts/FontResolver.h"

#include "core/Exception.h"
#include "core/Log.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <fontconfig/fontconfig.h>
#include <vector>

namespace Fonts {

namespace {

// Turns a font request into an open face by asking fontconfig for candidates and opening them
// through `FontFace`. A request first meets a small per-thread memory, then the shared maps under
// the mutex, and only then a fontconfig search. Characters the chosen face lacks take a second
// route, which tries the fallback faces already in use before searching and keeps its answers in a
// bounded least-recently-used cache. Methods ending in `Locked` expect the caller to hold the
// mutex, which is not recursive, so they must call one another and not the public methods.
const char* const kSource = "FontResolver";

// Names fontconfig's own configuration maps to installed families.
const char* const kGenericFamilies[] = {"serif",   "sans-serif", "sans",      "monospace", "mono",
                                        "cursive", "fantasy",    "system-ui", "emoji",     "math"};

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The families of a list, without quotes and surrounding blanks, empty names dropped.
std::vector<std::string> familiesOf(const Drawing::Font& font) {
    std::vector<std::string> families;
    std::string current;
    // The added comma makes the loop flush the last name as it does the others: `"Noto Sans",
    // Arial` gives Noto Sans and Arial, while blank text gives an empty list.
    const std::string text = font.getFontFamily().toUTF8() + ",";
    for (char c : text) {
        if (c == ',') {
            const std::size_t first = current.find_first_not_of(" \t");
            const std::size_t last = current.find_last_not_of(" \t");
            if (first != std::string::npos) {
                families.push_back(current.substr(first, last - first + 1));
            }
            current.clear();
        } else if (c != '"' && c != '\'') {
            current += c;
        }
    }
    return families;
}

int32_t weightOf(const Drawing::Font& font) {
    return font.getFontWeight() == Drawing::Font::FontWeightBold ? FC_WEIGHT_BOLD
                                                                 : FC_WEIGHT_REGULAR;
}

int32_t slantOf(const Drawing::Font& font) {
    return font.getFontStyle() == Drawing::Font::FontStyleItalic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN;
}

// Tells resolvers apart for the lifetime of the process, unlike their addresses.
uint64_t nextSerial() {
    // Counting starts at 1, which leaves 0 free to mark a thread's unused memory slots.
    static std::atomic<uint64_t> counter(0);
    return ++counter;
}

FcConfig* fc(void* config) {
    return static_cast<FcConfig*>(config);
}

}  // namespace

FontResolver::FontResolver()
    : serial(nextSerial()),
      config(FcInitLoadConfigAndFonts()),
      fallbackLimit(kDefaultFallbackLimit),
      familyLimit(kDefaultFamilyLimit) {
    if (config == nullptr) {
        CORE_THROW(Core::Exception("FontResolver: fontconfig could not load its configuration"),
                   kSource);
    }
}

FontResolver::~FontResolver() {
    FcConfigDestroy(fc(config));
}

namespace {

// The process's resolver: every thread uses it without counting references, and it is still
// ended at exit, so that fontconfig's configuration is given back (its patterns hold offsets,
// not pointers, which a leak checker cannot follow).
struct SharedResolver {
    Core::SmartPtr<FontResolver> resolver = Core::keptForProcess(new FontResolver());
    ~SharedResolver() {
        FontResolver* ended = resolver.get();
        resolver = nullptr;
        delete ended;
    }
};

}  // namespace

const Core::SmartPtr<FontResolver>& FontResolver::shared() {
    static const SharedResolver instance;
    return instance.resolver;
}

Core::SmartPtr<FontFace> FontResolver::openFace(const std::string& path, int index) {
    std::lock_guard<std::mutex> lock(mutex);
    return openFaceLocked(path, index);
}

Core::SmartPtr<FontFace> FontResolver::openFaceLocked(const std::string& path, int index) {
    const auto key = std::make_pair(path, index);
    const auto found = faces.find(key);
    if (found != faces.end()) {
        return found->second;
    }
    // A failed open throws before anything is stored, so a later request for the same face reads
    // the file again.
    Core::SmartPtr<FontFace> face = FontFace::fromFile(path, index);
    faces.emplace(key, face);
    return face;
}

bool FontResolver::isInstalled(const Core::String& family) {
    std::lock_guard<std::mutex> lock(mutex);
    return isInstalledLocked(family.toUTF8());
}

bool FontResolver::isInstalledLocked(const std::string& family) {
    const std::string name = lower(family);
    for (const char* generic : kGenericFamilies) {
        if (name == generic) {
            return true;
        }
    }
    const auto found = installed.find(name);
    if (found != installed.end()) {
        return found->second;
    }
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* list = FcFontList(fc(config), pattern, objects);
    const bool any = list != nullptr && list->nfont > 0;
    if (list != nullptr) {
        FcFontSetDestroy(list);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    // Callers may ask for any number of names: the answers are bounded like the faces'.
    if (installed.size() >= familyLimit) {
        installed.clear();
    }
    if (familyLimit > 0) {
        installed.emplace(name, any);
    }
    return any;
}

// Walks fontconfig's candidates from best to worst and returns the first that opens and, when
// `codepoint` is not 0, has that character. A `codepoint` of 0 asks for no particular character.
// Returns null when no candidate will do; the caller decides whether that is an error.
Core::SmartPtr<FontFace> FontResolver::matchLocked(const std::string& family,
                                                   int32_t weight,
                                                   int32_t slant,
                                                   char32_t codepoint) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, weight);
    FcPatternAddInteger(pattern, FC_SLANT, slant);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    if (codepoint != 0) {
        FcCharSet* chars = FcCharSetCreate();
        FcCharSetAddChar(chars, codepoint);
        FcPatternAddCharSet(pattern, FC_CHARSET, chars);
        FcCharSetDestroy(chars);
    }
    // Sorting expects a pattern that has been through both substitutions: the configuration's
    // rules, then the defaults for what is still unset.
    FcConfigSubstitute(fc(config), pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // Family, style and character are preferences in this sort and not filters, hence the checks
    // in the loop. The trim flag drops fonts that add no characters to those before them.
    FcFontSet* sorted = FcFontSort(fc(config), pattern, FcTrue, nullptr, &result);
    FcPatternDestroy(pattern);
    Core::SmartPtr<FontFace> face;
    for (int i = 0; sorted != nullptr && i < sorted->nfont && face.isNull(); ++i) {
        FcPattern* candidate = sorted->fonts[i];
        FcChar8* file = nullptr;
        int index = 0;
        FcBool scalable = FcFalse;
        // A candidate that does not say whether it is scalable is let through; only an explicit
        // false rejects it.
        if (FcPatternGetString(candidate, FC_FILE, 0, &file) != FcResultMatch ||
            (FcPatternGetBool(candidate, FC_SCALABLE, 0, &scalable) == FcResultMatch &&
             !scalable)) {
            continue;
        }
        FcPatternGetInteger(candidate, FC_INDEX, 0, &index);
        if (codepoint != 0) {
            FcCharSet* chars = nullptr;
            if (FcPatternGetCharSet(candidate, FC_CHARSET, 0, &chars) != FcResultMatch ||
                !FcCharSetHasChar(chars, codepoint)) {
                continue;
            }
        }
        // Variable-font instances share their file's index in the low 16 bits.
        const int faceIndex = index & 0xFFFF;
        const std::string path(reinterpret_cast<const char*>(file));
        try {
            face = openFaceLocked(path, faceIndex);
        } catch (const Core::Exception&) {
            // A damaged installed font: the next candidate serves instead.
            continue;
        }
        // Fontconfig's character set and the face's own map can disagree. The face's map decides,
        // and clearing the pointer lets the loop go on.
        if (codepoint != 0 && face->getGlyph(codepoint) == 0) {
            face = Core::SmartPtr<FontFace>();
        }
    }
    if (sorted != nullptr) {
        FcFontSetDestroy(sorted);
    }
    return face;
}

Core::SmartPtr<FontFace> FontResolver::resolve(const Drawing::Font& font) {
    // Looked up on every shaped run, cached or not, and pages use a handful of fonts: each
    // thread remembers its last answers, which stay right since answers never change. Equal
    // fonts are compared without copying the family, as the shared map's key needs.
    struct Recent {
        uint64_t resolver = 0;
        Drawing::Font font;
        Core::SmartPtr<FontFace> face;
    };
    static thread_local Recent recent[kRecentFonts];
    static thread_local std::size_t next = 0;
    for (const Recent& r : recent) {
        // The serial keeps one resolver's answers from serving another. A hit takes no lock.
        if (r.resolver == serial && r.font == font) {
            return r.face;
        }
    }
    // If this throws, the slots stay as they were. Otherwise the answer replaces the oldest slot:
    // the ninth different font overwrites the first.
    Core::SmartPtr<FontFace> face = resolveShared(font);
    Recent& slot = recent[next];
    next = (next + 1) % kRecentFonts;
    slot.resolver = serial;
    slot.font = font;
    slot.face = face;
    return face;
}

Core::SmartPtr<FontFace> FontResolver::resolveShared(const Drawing::Font& font) {
    const int32_t weight = weightOf(font);
    const int32_t slant = slantOf(font);
    // The family's own units, then the weight and the slant.
    std::u16string key = font.getFontFamily().units16();
    key += static_cast<char16_t>(weight);
    key += static_cast<char16_t>(slant);
    std::lock_guard<std::mutex> lock(mutex);
    const auto found = resolved.find(key);
    if (found != resolved.end()) {
        return found->second;
    }
    const std::string familyText = font.getFontFamily().toUTF8();
    std::vector<std::string> families = familiesOf(font);
    if (families.empty()) {
        families.push_back("sans-serif");
    }
    std::string chosen;
    for (const std::string& family : families) {
        if (isInstalledLocked(family)) {
            chosen = family;
            break;
        }
    }
    const bool substituted = chosen.empty();
    Core::SmartPtr<FontFace> face =
        matchLocked(substituted ? families[0] : chosen, weight, slant, 0);
    if (face.isNull()) {
        CORE_THROW(Core::Exception("FontResolver::resolve: fontconfig found no usable face for '" +
                                   familyText + "'"),
                   kSource);
    }
    if (substituted && warned.size() <= kMaxSubstitutionWarnings &&
        warned.insert(familyText).second) {
        if (warned.size() > kMaxSubstitutionWarnings) {
            Core::Log::warning("FontResolver: more than " +
                               std::to_string(kMaxSubstitutionWarnings) +
                               " families were substituted; further substitutions are not "
                               "logged");
        } else {
            Core::Log::warning("FontResolver: no installed font has the family '" + familyText +
                               "'; using " + face->getFamilyName().toUTF8() + " " +
                               face->getStyleName().toUTF8() + " (" + face->getKey() + ")");
        }
    }
    // Dropped together when full: every answer is found again as it was, so no order is kept.
    if (resolved.size() >= familyLimit) {
        resolved.clear();
    }
    if (familyLimit > 0) {
        resolved.emplace(key, face);
    }
    return face;
}

Core::SmartPtr<FontFace> FontResolver::resolveFallback(const Drawing::Font& font,
                                                       char32_t codepoint) {
    const int32_t weight = weightOf(font);
    const int32_t slant = slantOf(font);
    // Slants are 0 or 100 here, so the styles cannot collide: bold italic is 200 * 1000 + 100 =
    // 200100. The family is not part of the key, so requests that differ only in family share an
    // answer.
    const auto key = std::make_pair(static_cast<int64_t>(weight) * 1000 + slant, codepoint);
    std::lock_guard<std::mutex> lock(mutex);
    const auto found = fallbackIndex.find(key);
    if (found != fallbackIndex.end()) {
        // Splicing moves the node without invalidating its iterator, so the index entry stays
        // right.
        fallbacks.splice(fallbacks.begin(), fallbacks, found->second);
        return found->second->second;
    }
    // A face already serving this style as a fallback keeps a run in as few faces as can be.
    // These faces are never dropped, so an answer found again is the first face of them that
    // has the character, as it was the first time.
    std::vector<Core::SmartPtr<FontFace>>& used = fallbackFaces[key.first];
    Core::SmartPtr<FontFace> face;
    for (const Core::SmartPtr<FontFace>& candidate : used) {
        if (candidate->getGlyph(codepoint) != 0) {
            face = candidate;
            break;
        }
    }
    if (face.isNull()) {
        const std::vector<std::string> families = familiesOf(font);
        face = matchLocked(families.empty() ? std::string("sans-serif") : families[0], weight,
                           slant, codepoint);
        if (!face.isNull()) {
            used.push_back(face);
        }
    }
    // A null face is stored as well, which spares a repeated search for a character that no font
    // has.
    fallbacks.emplace_front(key, face);
    fallbackIndex.emplace(key, fallbacks.begin());
    // With a limit of 0 this drops the entry just added; `face` still holds the answer for the
    // caller.
    trimFallbacksLocked();
    return face;
}

void FontResolver::trimFallbacksLocked() {
    while (fallbacks.size() > fallbackLimit) {
        // The index entry goes first because its key is read from the node about to be removed.
        fallbackIndex.erase(fallbacks.back().first);
        fallbacks.pop_back();
    }
}

void FontResolver::setFallbackCacheLimit(std::size_t limit) {
    std::lock_guard<std::mutex> lock(mutex);
    fallbackLimit = limit;
    // A lowered limit takes effect at once and not at the next insertion.
    trimFallbacksLocked();
}

std::size_t FontResolver::getFallbackCacheLimit() {
    std::lock_guard<std::mutex> lock(mutex);
    return fallbackLimit;
}

void FontResolver::setFamilyCacheLimit(std::size_t limit) {
    std::lock_guard<std::mutex> lock(mutex);
    familyLimit = limit;
    if (resolved.size() > limit) {
        resolved.clear();
    }
    if (installed.size() > limit) {
        installed.clear();
    }
}

std::size_t FontResolver::getFamilyCacheSize() {
    std::lock_guard<std::mutex> lock(mutex);
    return resolved.size();
}

std::size_t FontResolver::getFallbackCacheSize() {
    std::lock_guard<std::mutex> lock(mutex);
    // Remembered null answers count too.
    return fallbacks.size();
}

}  // namespace Fonts
