#pragma once
// Keeps a label on one line inside its rect: a text longer than the rect is set
// smaller, down to 60 % of its authored size, instead of wrapping.
namespace vexo {

class Text;

// `authored` is the size the label was designed with; call again with the same
// value when the text changes, so a short text grows back to it.
void FitOnOneLine(Text& label, float authored);

}  // namespace vexo
