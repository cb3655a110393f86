#pragma once
// Which face a text is set in: the UI face, regular or bold, or the display face of titles,
// banners and big numbers. It is made from a bool, so a `bold` argument reads as it always did.
namespace engine {

struct FontFace {
    constexpr FontFace(bool isBold = false) : bold(isBold) {}  // NOLINT: a bool is a UI face
    static constexpr FontFace Display() {
        FontFace f(true);
        f.display = true;
        return f;
    }
    constexpr bool operator==(const FontFace&) const = default;
    bool bold = false;
    bool display = false;
};

}  // namespace engine
