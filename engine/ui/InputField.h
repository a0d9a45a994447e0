#pragma once
// A one- or multi-line text entry. Pressing it selects it and switches the
// platform text input (and IME) on; typed text, IME composition (shown at the
// caret until committed, so Hangul can be typed syllable by syllable) and
// editing keys arrive through the EventSystem. characterLimit counts characters
// (not bytes); 0 is no limit.
#include <string>

#include "engine/core/Event.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace vexo {

enum class LineType { SingleLine, MultiLine };
VEXO_ENUM(LineType, {LineType::SingleLine, "SingleLine"}, {LineType::MultiLine, "MultiLine"})

class InputFieldCaret;

class InputField : public Selectable,
                   public IPointerClickHandler,
                   public IDragHandler,
                   public IInitializePotentialDragHandler,
                   public ISelectHandler,
                   public IDeselectHandler,
                   public ITextInputHandler {
 public:
  static void Reflect(FieldTable<InputField>& t);
  // --- authored
  Ref<Text> textComponent;
  Ref<Graphic> placeholder;
  int characterLimit = 0;
  LineType lineType = LineType::SingleLine;
  bool readOnly = false;
  Color caretColor{0.2f, 0.2f, 0.2f, 1};
  Color selectionColor{0.66f, 0.81f, 1.0f, 0.75f};
  float caretBlinkRate = 0.85f;  // blinks per second; 0 keeps it on
  float caretWidth = 2;

  Event<const std::string&> onValueChanged;
  Event<const std::string&> onEndEdit;
  Event<const std::string&> onSubmit;

  std::string text() const;
  void SetText(const std::string& value);
  void SetTextWithoutNotify(const std::string& value);
  bool isFocused() const { return focused_; }
  int caretPosition() const { return caret_; }
  int selectionAnchorPosition() const { return anchor_; }
  void SetCaretPosition(int p);
  void SelectRange(int anchor, int caret);
  std::string compositionString() const;
  // The label's text while editing: committed text with the composition at the caret.
  std::u32string DisplayText() const;

  void ActivateInputField();
  void DeactivateInputField();

  void Start() override;
  void Update() override;
  void OnDisable() override;
  void OnPointerDown(PointerEventData& e) override;
  void OnPointerClick(PointerEventData& e) override { (void)e; }
  void OnDrag(PointerEventData& e) override;
  void OnInitializePotentialDrag(PointerEventData& e) override { e.useDragThreshold = false; }
  void OnSelect() override { ActivateInputField(); }
  void OnDeselect() override { DeactivateInputField(); }
  void OnTextInput(const std::string& utf8) override;
  void OnTextComposition(const std::string& utf8, int cursor, int length) override;
  void OnKey(UIKey key, bool shift) override;

  // For the caret graphic: caret and selection in the label's rect space.
  bool caretVisible() const;
  UIRect CaretRect();
  std::vector<UIRect> SelectionRects();
  // Underline of the IME's composition (rect space of the label).
  std::vector<UIRect> CompositionRects();

 private:
  void Insert(std::u32string s);
  void DeleteSelection();
  bool HasSelection() const { return anchor_ != caret_; }
  void Refresh();
  int IndexAt(Vector2 screen);
  void Changed();

  std::u32string text_;
  std::u32string composition_;
  int caret_ = 0;
  int anchor_ = 0;
  bool focused_ = false;
  float blinkStart_ = 0;
  bool lastBlinkOn_ = true;
  Ref<InputFieldCaret> caretGraphic_;
};

// Draws the caret and the selection of an InputField (made by the field).
class InputFieldCaret : public Graphic {
 public:
  Ref<InputField> field;
  const UITexture* mainTexture() const override;
  std::shared_ptr<UITexture> mainTextureShared() const override;

 protected:
  void PopulateMesh(UIMesh& mesh, const UIRect& rect, float canvasScale) override;
};

}  // namespace vexo
