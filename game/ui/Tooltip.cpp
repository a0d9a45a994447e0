#include "game/ui/Tooltip.h"

#include "engine/scene/GameObject.h"

namespace vexo {

namespace {
// Characters as the player counts them (a Hangul syllable is one), not bytes.
long Length(const Text* label) { return label ? long(DecodeUtf8(label->GetText()).size()) : 0; }
}  // namespace

RectTransform* Tooltip::rectTransform() {
  // The panel is authored inactive, so SetText can come before Awake.
  if (!rect_) rect_.Reset(AsRectTransform(transform()));
  return rect_.get();
}

void Tooltip::SetText(const Vector3& position, const std::string& content, const std::string& header) {
  if (headerField) {
    // The hidden header's text is cleared too, or an earlier long header
    // would still count towards the wrap below.
    headerField->SetText(header);
    headerField->gameObject()->SetActive(!header.empty());
  }
  if (contentField) contentField->SetText(content);
  if (layoutElement) {
    const long limit = characterWrapLimit;
    layoutElement->SetEnabled(Length(headerField.get()) > limit || Length(contentField.get()) > limit);
  }
  transform()->SetPosition(position);
  if (RectTransform* rt = rectTransform()) {
    rt->SetAnchoredPosition(rt->anchoredPosition());
    Vector3 local = rt->localPosition();
    local.z = 0;
    rt->SetLocalPosition(local);
  }
}

}  // namespace vexo
