#pragma once
class QWidget;

namespace bramel {

// The widgets that show a chosen font at once, handed in by whoever opens the dialog:
// the four font carriers in the order of kFontCarriers (TG, AA, DA, SR) and the
// explanation box. Any of them may be null, which previews nothing.
struct FontPreviewTargets {
    QWidget* carriers[4] = {};
    QWidget* explanation = nullptr;
};

}  // namespace bramel
