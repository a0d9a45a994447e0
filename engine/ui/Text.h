#pragma once
// Text: a label. Rich-text tags (TextLayout.h) when richText is on; wraps at
// the rect width and drops lines below the rect unless told to overflow.
#include <memory>
#include <string>

#include "engine/ui/Graphic.h"
#include "engine/ui/TextLayout.h"

namespace vexo {

class Font;

VEXO_ENUM(TextAnchor, {TextAnchor::UpperLeft, "UpperLeft"}, {TextAnchor::UpperCenter, "UpperCenter"},
          {TextAnchor::UpperRight, "UpperRight"}, {TextAnchor::MiddleLeft, "MiddleLeft"},
          {TextAnchor::MiddleCenter, "MiddleCenter"}, {TextAnchor::MiddleRight, "MiddleRight"},
          {TextAnchor::LowerLeft, "LowerLeft"}, {TextAnchor::LowerCenter, "LowerCenter"},
          {TextAnchor::LowerRight, "LowerRight"})

enum class HorizontalWrapMode { Wrap, Overflow };
VEXO_ENUM(HorizontalWrapMode, {HorizontalWrapMode::Wrap, "Wrap"}, {HorizontalWrapMode::Overflow, "Overflow"})
enum class VerticalWrapMode { Truncate, Overflow };
VEXO_ENUM(VerticalWrapMode, {VerticalWrapMode::Truncate, "Truncate"}, {VerticalWrapMode::Overflow, "Overflow"})

class Text : public Graphic {
 public:
  static void Reflect(FieldTable<Text>& t);
  // --- authored (use the setters at run time so the label rebuilds)
  std::string text;
  std::string fontName = "NanumGothic";  // a fonts-nanum face or a file path
  float fontSize = 24;
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool richText = true;
  HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
  VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
  float lineSpacing = 1;

  const std::string& GetText() const { return text; }
  void SetText(const std::string& value);
  void SetFontSize(float size);
  void SetAlignment(TextAnchor a);
  void SetRichText(bool on);
  void SetFont(std::shared_ptr<Font> font);
  void SetFontName(const std::string& name);
  void SetOverflow(HorizontalWrapMode h, VerticalWrapMode v);
  void SetLineSpacing(float s);
  Font& font() const;

  // Size that shows the whole text: the widest line unwrapped, and the height
  // when wrapped at the current width (at canvas scale 1).
  float preferredWidth();
  float preferredHeight();
  // Layout at the current rect (what is drawn); cached until something changes.
  const TextLayoutResult& GetLayout(float canvasScale = 1);
  const std::vector<StyledChar>& GetChars();

  const UITexture* mainTexture() const override;
  std::shared_ptr<UITexture> mainTextureShared() const override;
  bool NeedsRebuild() override;

 protected:
  void PopulateMesh(UIMesh& mesh, const UIRect& rect, float canvasScale) override;

 private:
  void Dirty();
  TextSettings Settings(float scale) const;
  mutable std::shared_ptr<Font> font_;
  std::vector<StyledChar> chars_;
  bool charsDirty_ = true;
  TextLayoutResult layout_;
  bool layoutValid_ = false;
  UIRect layoutRect_;
  float layoutScale_ = 0;
  std::uint32_t layoutGeneration_ = 0;
  float prefWidth_ = -1;
  float prefHeight_ = -1;
  float prefHeightForWidth_ = -1;
};

}  // namespace vexo
