/*
 * Edits a UTF-32 buffer with a caret and a selection anchor, and mirrors the result into a label
 * and a caret graphic. Typing, keys and drags are ignored unless the field is focused; edits end
 * in Refresh, which updates the visuals, or Changed, which also notifies. An IME composition stays
 * outside text_ and is merged in for display. Both indices must stay between 0 and the text
 * length, because erase and insert use them directly. Hit tests and caret rects come from the
 * label's layout, so Refresh has to update the label before they are read.
 */
#include "engine/ui/InputField.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "engine/ui/Font.h"

namespace vexo {

void InputField::Reflect(FieldTable<InputField>& t) {
  t.Base<Selectable>();
  // The reflected text property writes through SetTextWithoutNotify, so setting it by reflection
  // does not fire onValueChanged.
  t.Field("textComponent", &InputField::textComponent)
      .Field("placeholder", &InputField::placeholder)
      .Field("characterLimit", &InputField::characterLimit)
      .Field("lineType", &InputField::lineType)
      .Field("readOnly", &InputField::readOnly)
      .Field("caretColor", &InputField::caretColor)
      .Field("selectionColor", &InputField::selectionColor)
      .Property<std::string>("text", [](const InputField& f) { return f.text(); },
                             [](InputField& f, std::string v) { f.SetTextWithoutNotify(v); });
}

// Conversion happens at the boundary, so indices into text_ count code points, not bytes.
std::string InputField::text() const { return EncodeUtf8(text_); }
std::string InputField::compositionString() const { return EncodeUtf8(composition_); }

void InputField::SetTextWithoutNotify(const std::string& value) {
  std::u32string v = DecodeUtf8(value);
  // Line breaks go before the limit is applied and so don't use it up: "a\nbc" with a limit of 3
  // becomes "abc".
  if (lineType == LineType::SingleLine) std::erase_if(v, [](char32_t c) { return c == U'\n' || c == U'\r'; });
  if (characterLimit > 0 && int(v.size()) > characterLimit) v.resize(size_t(characterLimit));
  text_ = v;
  // The caret keeps its place if the new text is long enough; a selection collapses onto it.
  caret_ = anchor_ = std::min(caret_, int(text_.size()));
  Refresh();
}

void InputField::SetText(const std::string& value) {
  std::u32string before = text_;
  SetTextWithoutNotify(value);
  // Compares the stored result, so a value that filters or truncates to the old text does not
  // notify.
  if (text_ != before) onValueChanged.Invoke(text());
}

void InputField::SetCaretPosition(int p) {
  caret_ = anchor_ = std::clamp(p, 0, int(text_.size()));
  Refresh();
}

// The ends may come in either order; a caret before the anchor is a selection made backwards.
void InputField::SelectRange(int anchor, int caret) {
  anchor_ = std::clamp(anchor, 0, int(text_.size()));
  caret_ = std::clamp(caret, 0, int(text_.size()));
  Refresh();
}

std::u32string InputField::DisplayText() const {
  if (composition_.empty()) return text_;
  std::u32string d = text_;
  // With text "ab", the caret at 1 and composition "X", the label shows "aXb" while text_ stays
  // "ab".
  d.insert(size_t(std::min(caret_, int(d.size()))), composition_);
  return d;
}

void InputField::Start() {
  if (!textComponent) textComponent = GetComponentInChildren<Text>();
  Text* label = textComponent.get();
  if (label) {
    label->SetRichText(false);  // typed '<' must stay text
    // The caret draws just under the label, over the field's background.
    GameObject* go = GameObject::Create("Caret");
    auto* rt = go->SetTransformType<RectTransform>();
    Transform* parent = label->transform()->parent();
    rt->SetParent(parent, false);
    // Taking the label's own sibling index puts the caret object just before the label, which
    // therefore draws over it.
    rt->SetSiblingIndex(label->transform()->GetSiblingIndex());
    auto* caret = go->AddComponent<InputFieldCaret>();
    // The caret covers the label's rect, so it must not take pointer hits meant for the field.
    caret->raycastTarget = false;
    caret->field = this;
    caretGraphic_ = caret;
  }
  Refresh();
}

// Ends editing as well, so a disabled field does not leave the platform text input on; onEndEdit
// fires if it was focused.
void InputField::OnDisable() {
  Selectable::OnDisable();
  if (focused_) DeactivateInputField();
}

// Pushes the editing state to the label, placeholder and caret graphic. Call it after changing
// text_, composition_, caret_ or anchor_, or the screen keeps the old state.
void InputField::Refresh() {
  if (Text* label = textComponent.get()) label->SetText(EncodeUtf8(DisplayText()));
  if (Graphic* ph = placeholder.get()) {
    bool show = text_.empty() && composition_.empty();
    if (ph->enabled() != show) ph->SetEnabled(show);
  }
  // Restarting the blink keeps the caret in its visible half right after an edit or move.
  blinkStart_ = Time::unscaledTime();
  if (InputFieldCaret* c = caretGraphic_.get()) {
    // Keep the caret rect on the label's rect.
    if (Text* label = textComponent.get()) {
      // Caret and selection rects are in the label's rect space, so the caret object has to share
      // the label's anchors, pivot, size and position.
      auto* lr = label->rectTransform();
      auto* cr = c->rectTransform();
      if (lr && cr) {
        cr->SetAnchors(lr->anchorMin(), lr->anchorMax());
        cr->SetPivot(lr->pivot());
        cr->SetSizeDelta(lr->sizeDelta());
        cr->SetAnchoredPosition(lr->anchoredPosition());
      }
    }
    c->SetVerticesDirty();
  }
}

void InputField::Update() {
  if (!focused_ || caretBlinkRate <= 0) return;
  bool on = caretVisible();
  // The caret mesh is dirtied when the blink state flips, not on every frame.
  if (on != lastBlinkOn_) {
    lastBlinkOn_ = on;
    if (InputFieldCaret* c = caretGraphic_.get()) c->SetVerticesDirty();
  }
}

bool InputField::caretVisible() const {
  if (!focused_ || HasSelection()) return false;
  if (caretBlinkRate <= 0) return true;
  // At 0.85 blinks per second the period is about 1.18 s, and the caret shows for the first 0.59 s
  // of it.
  float period = 1.0f / caretBlinkRate;
  return std::fmod(Time::unscaledTime() - blinkStart_, period) < period * 0.5f;
}

void InputField::ActivateInputField() {
  if (focused_ || !IsInteractable()) return;
  focused_ = true;
  caret_ = anchor_ = int(text_.size());
  // Must run before CaretRect, which reads the label's layout.
  Refresh();
  if (World* w = gameObject()->world()) {
    UIRect r = CaretRect();
    if (Text* label = textComponent.get()) {
      // Moves the caret rect's corner out of label space for the text input request.
      Vector3 p = label->transform()->TransformPoint(Vector3(r.x, r.y, 0));
      r.x = p.x;
      r.y = p.y;
    }
    w->GetOrAddSystem<EventSystem>().RequestTextInput(true, r);
  }
}

void InputField::DeactivateInputField() {
  if (!focused_) return;
  // Cleared first, so that a deselection below, coming back through OnDeselect, returns at once
  // and onEndEdit fires once.
  focused_ = false;
  composition_.clear();  // an unfinished syllable is dropped, as the IME drops it
  anchor_ = caret_;
  Refresh();
  if (World* w = gameObject()->world()) {
    EventSystem& es = w->GetOrAddSystem<EventSystem>();
    es.RequestTextInput(false, UIRect{});
    if (es.currentSelectedGameObject() == gameObject()) es.SetSelectedGameObject(nullptr);
  }
  onEndEdit.Invoke(text());
}

void InputField::Changed() {
  Refresh();
  onValueChanged.Invoke(text());
}

void InputField::DeleteSelection() {
  // The range is half-open: anchor 5 and caret 2 erase characters 2, 3 and 4 and leave both
  // indices at 2.
  int a = std::min(anchor_, caret_), b = std::max(anchor_, caret_);
  text_.erase(size_t(a), size_t(b - a));
  caret_ = anchor_ = a;
}

void InputField::Insert(std::u32string s) {
  if (readOnly) return;
  if (lineType == LineType::SingleLine) std::erase_if(s, [](char32_t c) { return c == U'\n' || c == U'\r'; });
  // Drops control characters such as tab and carriage return; a newline survives here for
  // multi-line fields.
  std::erase_if(s, [](char32_t c) { return c < 0x20 && c != U'\n'; });
  // The selection goes before the room is counted, so replacing text works at the limit: with a
  // limit of 5, "hello" and two characters selected, two can be typed.
  if (HasSelection()) DeleteSelection();
  if (characterLimit > 0) {
    int room = characterLimit - int(text_.size());
    if (room <= 0) s.clear();
    if (int(s.size()) > room) s.resize(size_t(std::max(0, room)));
  }
  if (s.empty()) {
    Refresh();
    return;
  }
  text_.insert(size_t(caret_), s);
  caret_ += int(s.size());
  anchor_ = caret_;
  Changed();
}

void InputField::OnTextInput(const std::string& utf8) {
  if (!focused_) return;
  // Committed text replaces the preview; keeping the composition would show the syllable twice.
  composition_.clear();
  Insert(DecodeUtf8(utf8));
}

void InputField::OnTextComposition(const std::string& utf8, int, int) {
  if (!focused_ || readOnly) return;
  // A preview replaces the previous one whole, and no change event fires because text_ is
  // untouched.
  composition_ = DecodeUtf8(utf8);
  Refresh();
}

void InputField::OnKey(UIKey key, bool shift) {
  if (!focused_) return;
  // Keys go to the IME while it is composing.
  if (!composition_.empty() && key != UIKey::Escape) return;
  const int n = int(text_.size());
  // Shift leaves the anchor in place and so extends the selection; without it the anchor follows
  // the caret. n was taken before any edit, so this suits cases that only move.
  auto move = [&](int to) {
    caret_ = std::clamp(to, 0, n);
    if (!shift) anchor_ = caret_;
    Refresh();
  };
  switch (key) {
    case UIKey::Backspace:
      if (readOnly) return;
      if (HasSelection()) {
        DeleteSelection();
      } else if (caret_ > 0) {
        text_.erase(size_t(caret_ - 1), 1);
        // With no selection both indices are equal and step back together: "abc" with the caret at
        // 2 becomes "ac" with the caret at 1.
        anchor_ = --caret_;
      } else {
        return;
      }
      Changed();
      return;
    case UIKey::Delete:
      if (readOnly) return;
      if (HasSelection()) {
        DeleteSelection();
      } else if (caret_ < n) {
        text_.erase(size_t(caret_), 1);
      } else {
        return;
      }
      Changed();
      return;
    case UIKey::Left:
      // An unshifted arrow collapses a selection to its edge instead of stepping: anchor 1 and
      // caret 4 go to 1, not 3.
      if (!shift && HasSelection()) return move(std::min(anchor_, caret_));
      return move(caret_ - 1);
    case UIKey::Right:
      if (!shift && HasSelection()) return move(std::max(anchor_, caret_));
      return move(caret_ + 1);
    case UIKey::Home: return move(0);
    case UIKey::End: return move(n);
    case UIKey::SelectAll:
      anchor_ = 0;
      caret_ = n;
      Refresh();
      return;
    case UIKey::Enter:
      if (lineType == LineType::MultiLine) {
        // Insert applies the read-only and length rules to the newline too.
        Insert(U"\n");
        return;
      }
      // Submit fires while the field is still focused; onEndEdit follows from the deactivation.
      onSubmit.Invoke(text());
      DeactivateInputField();
      return;
    case UIKey::Escape:
      // Escape keeps the committed text and loses just the composition.
      composition_.clear();
      DeactivateInputField();
      return;
  }
}

int InputField::IndexAt(Vector2 screen) {
  Text* label = textComponent.get();
  if (!label) return int(text_.size());
  Vector3 local = label->transform()->InverseTransformPoint(Vector3(screen, 0));
  const TextLayoutResult& l = label->GetLayout(1);
  if (l.lines.empty()) return 0;
  // Nearest line by baseline, then nearest caret stop on it.
  int best = 0;
  float bestDist = 1e30f;
  for (size_t i = 0; i < l.lines.size(); ++i) {
    // Half of ascent minus descent above the baseline is the line's vertical middle: ascent 12 and
    // descent 4 give baseline + 4.
    float mid = l.lines[i].baseline + (l.lines[i].ascent - l.lines[i].descent) * 0.5f;
    float d = std::abs(local.y - mid);
    if (d < bestDist) {
      bestDist = d;
      best = int(i);
    }
  }
  const TextLine& line = l.lines[size_t(best)];
  int index = line.endChar;
  float bestX = 1e30f;
  for (int i = line.firstChar; i <= line.endChar && i < int(l.caretX.size()); ++i) {
    float d = std::abs(l.caretX[size_t(i)] - local.x);
    // The strict comparison gives a tie to the earlier caret stop.
    if (d < bestX) {
      bestX = d;
      index = i;
    }
  }
  // The layout may include a composition and so be longer than text_; the clamp keeps the index
  // valid for editing.
  return std::clamp(index, 0, int(text_.size()));
}

void InputField::OnPointerDown(PointerEventData& e) {
  Selectable::OnPointerDown(e);
  if (!IsInteractable()) return;
  // The base call may already have focused the field through OnSelect. Activation puts the caret
  // at the end, so the pressed position has to be set afterwards.
  if (!focused_) ActivateInputField();
  SetCaretPosition(IndexAt(e.position));
}

void InputField::OnDrag(PointerEventData& e) {
  if (!focused_) return;
  // The anchor stays where the press put it, so dragging selects from there.
  caret_ = IndexAt(e.position);
  Refresh();
}

UIRect InputField::CaretRect() {
  Text* label = textComponent.get();
  if (!label) return {};
  const TextLayoutResult& l = label->GetLayout(1);
  // While composing, the caret stands after the composition, as the label's layout contains it.
  int idx = caret_ + int(composition_.size());
  if (l.lines.empty() || idx >= int(l.caretX.size())) {
    FontMetrics m = label->font().Metrics(int(label->fontSize));
    UIRect r = label->rectTransform() ? label->rectTransform()->rect() : UIRect{};
    // Without a usable caret stop, the caret takes a line's height at the top of the label: yMax
    // 40, ascender 15 and descender 5 give y = 20 and height 20.
    return {r.x, r.yMax() - m.ascender - m.descender, caretWidth, m.ascender + m.descender};
  }
  const TextLine& line = l.lines[size_t(std::clamp(l.caretLine[size_t(idx)], 0, int(l.lines.size()) - 1))];
  return {l.caretX[size_t(idx)], line.baseline - line.descent, caretWidth, line.ascent + line.descent};
}

std::vector<UIRect> InputField::SelectionRects() {
  std::vector<UIRect> out;
  Text* label = textComponent.get();
  if (!label || !HasSelection()) return out;
  const TextLayoutResult& l = label->GetLayout(1);
  int a = std::min(anchor_, caret_), b = std::max(anchor_, caret_);
  for (const TextLine& line : l.lines) {
    int s = std::max(a, line.firstChar), e = std::min(b, line.endChar);
    if (s >= e) continue;
    float x0 = l.caretX[size_t(s)], x1 = l.caretX[size_t(e)];
    out.push_back({x0, line.baseline - line.descent, x1 - x0, line.ascent + line.descent});
  }
  return out;
}

std::vector<UIRect> InputField::CompositionRects() {
  std::vector<UIRect> out;
  Text* label = textComponent.get();
  if (!label || composition_.empty()) return out;
  const TextLayoutResult& l = label->GetLayout(1);
  int a = caret_, b = caret_ + int(composition_.size());
  for (const TextLine& line : l.lines) {
    int s = std::max(a, line.firstChar), e = std::min(b, line.endChar);
    if (s >= e) continue;
    float x0 = l.caretX[size_t(s)], x1 = l.caretX[size_t(e)];
    // A bar 2 units high centred halfway down the descent: baseline 10 and descent 4 give y from 7
    // to 9.
    out.push_back({x0, line.baseline - line.descent * 0.5f - 1, x1 - x0, 2});
  }
  return out;
}

// PopulateMesh uses kSolidUV, which is a solid texel in this atlas, so the texture and the
// coordinates belong together.
const UITexture* InputFieldCaret::mainTexture() const { return Font::SolidTexture().get(); }
std::shared_ptr<UITexture> InputFieldCaret::mainTextureShared() const { return Font::SolidTexture(); }

void InputFieldCaret::PopulateMesh(UIMesh& mesh, const UIRect&, float) {
  InputField* f = field.get();
  if (!f || !f->isFocused()) return;
  const Vector2 uv = Font::kSolidUV;
  // Quads draw in the order added, so the selection lies beneath the underline and the caret.
  for (const UIRect& r : f->SelectionRects()) mesh.AddQuad(r.min(), r.max(), uv, uv, f->selectionColor);
  for (const UIRect& r : f->CompositionRects()) mesh.AddQuad(r.min(), r.max(), uv, uv, f->caretColor);
  if (f->caretVisible()) {
    UIRect r = f->CaretRect();
    mesh.AddQuad(r.min(), r.max(), uv, uv, f->caretColor);
  }
}

}  // namespace vexo
