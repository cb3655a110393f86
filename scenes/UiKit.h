#pragma once
// Small builders for the game's screens (the menu and its panels, the cards and screens drawn on
// the overlay for the platform's services): elements, pictures, labels and buttons laid out in
// canvas units of the reference canvas.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/ui/Ui.h"

namespace scenes::kit {

// A child at `position` from `anchor` (a point of the parent), of `size`.
engine::GameObject& Element(const std::string& name, engine::GameObject& parent, engine::Vector2 anchor,
                            engine::Vector2 size, engine::Vector2 position);
// A child stretched between two anchor points of the parent, `size` beyond them.
engine::GameObject& Span(const std::string& name, engine::GameObject& parent, engine::Vector2 anchorMin,
                         engine::Vector2 anchorMax, engine::Vector2 size, engine::Vector2 position = {});
// A child that fills its parent.
engine::GameObject& Fill(const std::string& name, engine::GameObject& parent);
engine::UiImage& Paint(engine::GameObject& o, engine::SpriteRef sprite, const engine::Color& color, bool raycast = false);
// A text on the object itself.
engine::Text& Label(engine::GameObject& o, const std::string& text, float size,
                    const engine::Color& color = engine::Color::White(),
                    engine::TextAnchor alignment = engine::TextAnchor::MiddleCenter, bool bold = true);
// A bold text on a child "Text" that fills `parent` (a button's caption, a panel's line).
engine::Text& Caption(engine::GameObject& parent, const std::string& text, float size,
                      const engine::Color& color = engine::Color::White(),
                      engine::TextAnchor alignment = engine::TextAnchor::MiddleCenter);
// A rounded button with a caption that runs `onClick`.
engine::GameObject& Button(const std::string& name, engine::GameObject& parent, engine::Vector2 anchor,
                           engine::Vector2 size, engine::Vector2 position, unsigned color, const std::string& caption,
                           float fontSize, std::function<void()> onClick);
// The screens' box: a dark rounded panel in the middle with a title along its top.
engine::GameObject& Box(engine::GameObject& layer, engine::Vector2 size, const std::string& title);

// A question card over the whole screen, hidden until opened (game::ConfirmCard::Open): a
// dimmed layer named `name`, a box with `title` and a row of buttons, the confirming one first
// and focused; Escape runs the last one. Each button closes the card before its action.
struct CardButton {
    std::string name, caption;
    unsigned color;
    std::function<void()> onClick;
};
engine::GameObject& QuestionCard(const std::string& name, engine::GameObject& parent, const std::string& title,
                                 std::vector<CardButton> buttons);
// The common faces, painted once per process and shared by every element that shows them (an
// image's colour tints it): a rounded panel, a button, a coin.
const engine::SpriteRef& Panel(int radius = 24, bool outline = false);
const engine::SpriteRef& ButtonFace(int radius = 28);
const engine::SpriteRef& Coin(int size = 128);

inline constexpr unsigned kBoxColor = 0x14233C;
inline constexpr unsigned kRowColor = 0x1E3354;
inline constexpr unsigned kGold = 0xFFD23F;
inline constexpr unsigned kCloseColor = 0x7F8C8D;

}  // namespace scenes::kit
