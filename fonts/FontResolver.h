// FontResolver: a Font request to a concrete face, through fontconfig. Answers are cached, so
// a process gets the same face for the same request every time, from any thread.
#ifndef FONTS_FONTRESOLVER_H
#define FONTS_FONTRESOLVER_H

#include "core/Object.h"
#include "core/SmartPtr.h"
#include "core/String.h"
#include "drawing/text/Font.h"

#include "fonts/FontFace.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Fonts {

/// Thread-safe. Bold asks for a bold face and italic for an italic (or oblique) one; any other
/// weight or style value asks for the regular face.
class FontResolver : public Core::Object {
public:
    FontResolver();
    ~FontResolver() override;
    FontResolver(const FontResolver&) = delete;
    FontResolver& operator=(const FontResolver&) = delete;

    /// The resolver the devices and `TextShaper::shared()` use.
    static const Core::SmartPtr<FontResolver>& shared();

    /// The face for `font`. Each family of a list is tried in order (quotes and spaces around
    /// names ignored) and the first installed one wins; an empty family means "sans-serif".
    /// When no family of the list is installed, fontconfig's best match for the first is
    /// used and a warning naming the face chosen is logged once per family text. Throws
    /// `Core::Exception` only when fontconfig finds no usable face at all.
    Core::SmartPtr<FontFace> resolve(const Drawing::Font& font);
    /// A face near `font`'s weight and style that has `codepoint`, preferring faces already
    /// used as fallbacks; null when no installed face has it. The same face every time: an
    /// answer dropped from the fallback cache is found again as it was first.
    Core::SmartPtr<FontFace> resolveFallback(const Drawing::Font& font, char32_t codepoint);

    /// The answers of `resolveFallback` kept by default, one per style and character.
    static constexpr std::size_t kDefaultFallbackLimit = 8192;
    /// Keeps at most `limit` fallback answers, dropping the least recently used; 0 keeps none.
    void setFallbackCacheLimit(std::size_t limit);
    std::size_t getFallbackCacheLimit();
    /// The fallback answers kept now.
    std::size_t getFallbackCacheSize();
    /// The family answers of `resolve` kept by default (a family text, weight and style
    /// each), and the installed-family answers likewise.
    static constexpr std::size_t kDefaultFamilyLimit = 4096;
    /// Substitutions logged at most, each family once; one more line says the rest are not.
    static constexpr std::size_t kMaxSubstitutionWarnings = 100;
    /// Keeps at most `limit` family answers of each kind; when they would exceed it they are
    /// dropped together and found again as they were first. 0 keeps none.
    void setFamilyCacheLimit(std::size_t limit);
    /// The family answers of `resolve` kept now.
    std::size_t getFamilyCacheSize();

    /// The face `index` of the file at `path`, opened once per resolver. Throws as
    /// `FontFace::fromFile` does.
    Core::SmartPtr<FontFace> openFace(const std::string& path, int index);

    /// True when a font of this family name is installed (case-insensitive), or when it is
    /// one of fontconfig's generic names (serif, sans-serif, monospace and the like).
    bool isInstalled(const Core::String& family);

private:
    // Fonts each thread remembers the faces of, in front of the shared map.
    static constexpr std::size_t kRecentFonts = 8;

    // From the maps every thread shares, under the lock.
    Core::SmartPtr<FontFace> resolveShared(const Drawing::Font& font);
    Core::SmartPtr<FontFace> openFaceLocked(const std::string& path, int index);
    Core::SmartPtr<FontFace> matchLocked(const std::string& family,
                                         int32_t weight,
                                         int32_t style,
                                         char32_t codepoint);
    bool isInstalledLocked(const std::string& family);

    const uint64_t serial;
    std::mutex mutex;
    void* config;
    std::map<std::pair<std::string, int>, Core::SmartPtr<FontFace>> faces;
    // The family's text, then fontconfig's weight and slant, to face.
    std::unordered_map<std::u16string, Core::SmartPtr<FontFace>> resolved;
    // (weight * 1000 + slant, code point) to face, most recently used first; null remembers
    // that nothing has it.
    using FallbackKey = std::pair<int64_t, char32_t>;
    struct FallbackKeyHash {
        std::size_t operator()(const FallbackKey& key) const noexcept {
            return std::hash<int64_t>()(key.first * 0x110000 + key.second);
        }
    };
    using FallbackList = std::list<std::pair<FallbackKey, Core::SmartPtr<FontFace>>>;
    void trimFallbacksLocked();
    std::size_t fallbackLimit;
    FallbackList fallbacks;
    std::unordered_map<FallbackKey, FallbackList::iterator, FallbackKeyHash> fallbackIndex;
    // The distinct fallback faces of each style, in the order they were first needed.
    std::map<int64_t, std::vector<Core::SmartPtr<FontFace>>> fallbackFaces;
    std::map<std::string, bool> installed;
    std::size_t familyLimit;
    std::set<std::string> warned;
};

}  // namespace Fonts

#endif  // FONTS_FONTRESOLVER_H
