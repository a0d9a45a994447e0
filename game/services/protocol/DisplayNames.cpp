/*
 * Turns a requested name into the text to keep and a key for comparing names, or into a refusal
 * with a reason. The bytes are decoded strictly, composed to NFC and trimmed before the final
 * length and character checks, so those rules see the form that is kept. The key is then built
 * from that finished text by a case fold, ICU's skeleton and a second fold. A bad name comes back
 * as an empty optional, while an ICU failure throws std::runtime_error.
 */
#include "game/services/protocol/DisplayNames.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/uspoof.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

namespace vexo::backend {

namespace {

// The code points of strict UTF-8 (no overlong forms, no surrogates); nothing for broken text.
std::optional<std::vector<UChar32>> DecodeUtf8(std::string_view text) {
  std::vector<UChar32> out;
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::uint32_t cp = 0;
    size_t length = 0;
    if (lead < 0x80) {
      cp = lead, length = 1;
    } else if ((lead & 0xE0) == 0xC0) {
      cp = lead & 0x1F, length = 2;
    } else if ((lead & 0xF0) == 0xE0) {
      cp = lead & 0x0F, length = 3;
    } else if ((lead & 0xF8) == 0xF0) {
      cp = lead & 0x07, length = 4;
    } else {
      return std::nullopt;
    }
    // A sequence cut off by the end of the text is refused here, before the loop below reads its
    // continuation bytes.
    if (i + length > text.size()) return std::nullopt;
    for (size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      // Each continuation byte adds six bits: C3 A9 starts as 3 and becomes 3 * 64 + 41 = 233, the
      // code point of é.
      cp = (cp << 6) | (next & 0x3F);
    }
    // The smallest code point for each length, indexed by that length. C0 80 decodes to 0, below
    // the two-byte minimum of 0x80, and is refused as overlong.
    static constexpr std::uint32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMinimum[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
    out.push_back(UChar32(cp));
    i += length;
  }
  return out;
}

std::string Utf8(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

// ICU owns the instance, so it is handed out by reference and must not be deleted.
const icu::Normalizer2& Nfc() {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* n = icu::Normalizer2::getNFCInstance(status);
  if (U_FAILURE(status) || !n) throw std::runtime_error("ICU has no NFC data");
  return *n;
}

const icu::Normalizer2& NfkcCaseFold() {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* n = icu::Normalizer2::getNFKCCasefoldInstance(status);
  if (U_FAILURE(status) || !n) throw std::runtime_error("ICU has no NFKC case-fold data");
  return *n;
}

// One checker for every thread: ICU's skeleton function only reads it.
const USpoofChecker* SpoofChecker() {
  struct Closer {
    void operator()(USpoofChecker* c) const { uspoof_close(c); }
  };
  // Opened on first use and closed at exit. The static is initialised once even when threads race,
  // and if opening throws, the next call tries again.
  static const std::unique_ptr<USpoofChecker, Closer> checker = [] {
    UErrorCode status = U_ZERO_ERROR;
    USpoofChecker* c = uspoof_open(&status);
    if (U_FAILURE(status)) throw std::runtime_error(std::string("ICU spoof checker: ") + u_errorName(status));
    return std::unique_ptr<USpoofChecker, Closer>(c);
  }();
  return checker.get();
}

icu::UnicodeString Normalize(const icu::Normalizer2& form, const icu::UnicodeString& text) {
  UErrorCode status = U_ZERO_ERROR;
  icu::UnicodeString out = form.normalize(text, status);
  if (U_FAILURE(status)) throw std::runtime_error(std::string("ICU normalisation: ") + u_errorName(status));
  return out;
}

bool Invisible(UChar32 c) {
  return u_isUWhiteSpace(c) || u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT) ||
         u_charType(c) == U_FORMAT_CHAR;
}

std::optional<NormalizedName> Refuse(std::string* why, const char* reason) {
  if (why) *why = reason;
  return std::nullopt;
}

}  // namespace

std::optional<NormalizedName> NormalizeDisplayName(std::string_view requested, std::string* why) {
  auto codePoints = DecodeUtf8(requested);
  if (!codePoints) return Refuse(why, "the name is not valid UTF-8 text");
  // Four times the limit leaves room for names that shrink: 32 letters, each followed by a
  // combining accent, are 64 code points here and can be 32 after NFC.
  if (codePoints->size() > 4 * size_t(kMaxDisplayNameCodePoints)) {
    return Refuse(why, "a display name is at most 32 characters");  // not worth normalising
  }
  icu::UnicodeString raw;
  for (UChar32 c : *codePoints) raw.append(c);
  icu::UnicodeString text = Normalize(Nfc(), raw);

  // Both are UTF-16 indexes, moved by whole code points so that trimming cannot split a surrogate
  // pair.
  int32_t begin = 0, end = text.length();
  while (begin < end && u_isUWhiteSpace(text.char32At(begin))) begin = text.moveIndex32(begin, 1);
  while (end > begin && u_isUWhiteSpace(text.char32At(text.moveIndex32(end, -1)))) end = text.moveIndex32(end, -1);
  text = icu::UnicodeString(text, begin, end - begin);

  if (text.isEmpty()) return Refuse(why, "the name is empty");
  if (text.countChar32() > kMaxDisplayNameCodePoints) return Refuse(why, "a display name is at most 32 characters");
  bool visible = false;
  for (int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1)) {
    const UChar32 c = text.char32At(i);
    if (u_charType(c) == U_CONTROL_CHAR) return Refuse(why, "the name has a control character");
    if (u_hasBinaryProperty(c, UCHAR_BIDI_CONTROL)) return Refuse(why, "the name has a text-direction control");
    if (u_hasBinaryProperty(c, UCHAR_NONCHARACTER_CODE_POINT)) {
      return Refuse(why, "the name has a character that is not text");
    }
    // One visible character is enough. A zero-width space beside it stays in the text, though the
    // fold drops it from the key.
    visible = visible || !Invisible(c);
  }
  if (!visible) return Refuse(why, "the name has no visible character");

  NormalizedName name;
  name.text = Utf8(text);
  name.key = DisplayNameKey(name.text);
  return name;
}

std::string DisplayNameKey(std::string_view name) {
  const icu::UnicodeString folded =
      Normalize(NfkcCaseFold(), icu::UnicodeString::fromUTF8(icu::StringPiece(name.data(), int32_t(name.size()))));
  UErrorCode status = U_ZERO_ERROR;
  // A first guess at the size; if it is too small, ICU reports the length it needs and the second
  // call uses that.
  std::vector<UChar> skeleton(size_t(folded.length()) * 4 + 16);
  int32_t length = uspoof_getSkeleton(SpoofChecker(), 0, folded.getBuffer(), folded.length(), skeleton.data(),
                                      int32_t(skeleton.size()), &status);
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    // ICU functions do nothing when handed a failed status, so it must be cleared before the
    // retry.
    status = U_ZERO_ERROR;
    skeleton.resize(size_t(length));
    length = uspoof_getSkeleton(SpoofChecker(), 0, folded.getBuffer(), folded.length(), skeleton.data(),
                                int32_t(skeleton.size()), &status);
  }
  if (U_FAILURE(status)) throw std::runtime_error(std::string("ICU skeleton: ") + u_errorName(status));
  // The skeleton's prototypes may be capitals ("0" becomes "O"): fold once more.
  return Utf8(Normalize(NfkcCaseFold(), icu::UnicodeString(skeleton.data(), length)));
}

}  // namespace vexo::backend
