#pragma once
// The number labels' own life: changed digits pop, and the labels carry the text tweener.

namespace engine::ui {
class TextLabel;
}

namespace game {

class SingleDigitTween;

/// Makes `label` pop each character that changed since its last look (every 0.5 s).
SingleDigitTween& PopChangedDigits(engine::ui::TextLabel& label);

}  // namespace game
