#include "platform/text.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

// A UTF-16 unit moved so that units compare as the code points they belong to: the surrogates above
// every other unit.
inline int inCodePointOrder(char16_t unit) {
    if (unit < 0xD800) return unit;
    return unit >= 0xE000 ? unit - 0x800 : unit + 0x2000;
}

inline char16_t asciiFolded(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; }

inline int sign(qsizetype v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

bool isAscii(QStringView text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

// The case-blind order of two texts (UTF-16 units or UTF-8 bytes): through their ASCII start unit by
// unit, and from the last place where that cannot decide (a character beyond ASCII, or a difference
// that a combining mark after it could still change) by the keys of what is left. The part left begins
// at an ASCII character, which nothing before it combines with, so the keys of the two parts decide as
// the keys of the whole texts would.
template <class Unit, class KeyOf>
int compareFromAsciiStart(const Unit* a, qsizetype na, const Unit* b, qsizetype nb, KeyOf keyOf) {
    const qsizetype n = std::min(na, nb);
    qsizetype i = 0;
    for (; i < n; ++i) {
        const auto x = static_cast<char16_t>(a[i]);
        const auto y = static_cast<char16_t>(b[i]);
        if (x >= 0x80 || y >= 0x80) {
            if (i > 0) --i; // a mark here may belong to the character before it
            return compareCodePoints(keyOf(a + i, na - i), keyOf(b + i, nb - i));
        }
        if (x == y) continue;
        const char16_t fx = asciiFolded(x), fy = asciiFolded(y);
        if (fx == fy) continue;
        const bool nextAscii = (i + 1 >= na || static_cast<char16_t>(a[i + 1]) < 0x80) &&
                               (i + 1 >= nb || static_cast<char16_t>(b[i + 1]) < 0x80);
        if (nextAscii) return fx < fy ? -1 : 1;
        return compareCodePoints(keyOf(a + i, na - i), keyOf(b + i, nb - i));
    }
    // One is the other's start: a longer key, or one whose last letter took a mark, orders after it.
    return sign(na - nb);
}

} // namespace

namespace {

// The key the long way: the canonical decomposition, simply case-folded code point by code point, composed
// again.
QString keyByNormalising(QStringView text) {
    const QString decomposed = text.toString().normalized(QString::NormalizationForm_D);
    QString folded;
    folded.reserve(decomposed.size());
    for (qsizetype i = 0; i < decomposed.size(); ++i) {
        const char16_t unit = decomposed[i].unicode();
        if (QChar::isHighSurrogate(unit) && i + 1 < decomposed.size() && decomposed[i + 1].isLowSurrogate()) {
            const char32_t c = QChar::toCaseFolded(QChar::surrogateToUcs4(unit, decomposed[i + 1].unicode()));
            folded += QChar(QChar::highSurrogate(c));
            folded += QChar(QChar::lowSurrogate(c));
            ++i;
        } else {
            folded += QChar(QChar::toCaseFolded(unit));
        }
    }
    return folded.normalized(QString::NormalizationForm_C);
}

// The keys of the characters of the Latin, Greek and Cyrillic blocks (U+0080 to U+04FF, U+1E00 to
// U+1FFF) that are no combining mark and whose key, taken the long way once, is one character below the
// surrogates; 0 for the others. Each of these begins with a letter or sign that nothing before it
// combines with, and only marks combine with what it ends with; so a text of ASCII and these characters
// has the keys of its characters, one after the other, as its key: no normalising needed.
class QuickKeys {
  public:
    QuickKeys() {
        for (char16_t c = 0x80; c < 0x500; ++c) keys_[c - 0x80] = longWay(c);
        for (char16_t c = 0x1E00; c < 0x2000; ++c) keys_[kSecondRange + c - 0x1E00] = longWay(c);
    }
    char16_t operator()(char16_t c) const {
        if (c < 0x80) return asciiFolded(c);
        if (c < 0x500) return keys_[c - 0x80];
        if (c >= 0x1E00 && c < 0x2000) return keys_[kSecondRange + c - 0x1E00];
        return 0;
    }

  private:
    static constexpr int kSecondRange = 0x500 - 0x80;
    static char16_t longWay(char16_t c) {
        if (QChar::isMark(c)) return 0;
        const QString key = keyByNormalising(QStringView(&c, 1));
        return key.size() == 1 && !key[0].isSurrogate() ? key[0].unicode() : 0;
    }
    char16_t keys_[kSecondRange + 0x200];
};

const QuickKeys& quickKeys() {
    static const QuickKeys keys;
    return keys;
}

} // namespace

QString caseBlindKey(QStringView text) {
    QString key(text.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(key.data());
    if (isAscii(text)) {
        for (qsizetype i = 0; i < text.size(); ++i) out[i] = asciiFolded(text[i].unicode());
        return key;
    }
    const QuickKeys& quick = quickKeys();
    for (qsizetype i = 0; i < text.size(); ++i)
        if (!(out[i] = quick(text[i].unicode()))) return keyByNormalising(text);
    return key;
}

int compareCodePoints(QStringView a, QStringView b) {
    const qsizetype n = std::min(a.size(), b.size());
    const char16_t* pa = a.utf16();
    const char16_t* pb = b.utf16();
    qsizetype i = 0;
    // Four units at a time up to the first difference.
    for (; i + 4 <= n; i += 4) {
        quint64 x, y;
        std::memcpy(&x, pa + i, sizeof x);
        std::memcpy(&y, pb + i, sizeof y);
        if (x != y) break;
    }
    for (; i < n; ++i)
        if (pa[i] != pb[i]) return inCodePointOrder(pa[i]) < inCodePointOrder(pb[i]) ? -1 : 1;
    return sign(a.size() - b.size());
}

int compareCaseBlind(QStringView a, QStringView b) {
    return compareFromAsciiStart(a.utf16(), a.size(), b.utf16(), b.size(),
                                 [](const char16_t* p, qsizetype n) { return caseBlindKey(QStringView(p, n)); });
}

bool sameCaseBlind(QStringView a, QStringView b) { return compareCaseBlind(a, b) == 0; }

int compareCaseBlindUtf8(const char* a, qsizetype na, const char* b, qsizetype nb) {
    return compareFromAsciiStart(reinterpret_cast<const unsigned char*>(a), na,
                                 reinterpret_cast<const unsigned char*>(b), nb,
                                 [](const unsigned char* p, qsizetype n) {
                                     return caseBlindKey(QString::fromUtf8(reinterpret_cast<const char*>(p), n));
                                 });
}

QString caseBlindSortKey(QStringView text) {
    QString key = caseBlindKey(text);
    for (QChar& c : key)
        if (c.unicode() >= 0xD800) c = QChar(char16_t(inCodePointOrder(c.unicode())));
    return key;
}

namespace {

bool isLineBreakOrTab(char16_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

bool isControl(char16_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

} // namespace

QString oneLineText(QStringView text) {
    const bool clean = std::none_of(text.begin(), text.end(), [](QChar c) {
        return isControl(c.unicode()) || isLineBreakOrTab(c.unicode());
    });
    if (clean && isAscii(text)) return text.toString();
    QString out;
    out.reserve(text.size());
    bool inBreak = false;
    for (QChar c : text) {
        if (isLineBreakOrTab(c.unicode())) {
            if (!inBreak) out += u' ';
            inBreak = true;
        } else if (!isControl(c.unicode())) {
            out += c;
            inBreak = false;
        }
    }
    return out.normalized(QString::NormalizationForm_C);
}

qsizetype characterCount(QStringView text) {
    qsizetype pairs = 0;
    for (qsizetype i = 1; i < text.size(); ++i)
        if (text[i].isLowSurrogate() && text[i - 1].isHighSurrogate()) ++pairs;
    return text.size() - pairs;
}

bool isDirectionMark(char32_t c) {
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

QString withoutDirectionMarks(QStringView text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (!isDirectionMark(c.unicode())) out += c;
    return out;
}

} // namespace platform
