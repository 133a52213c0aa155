// Texts as the program compares, orders, cleans and counts them: one rule for the lists, the combo boxes,
// the database engine's searches and sorts, and the screens' checks. None of it depends on the locale the
// program runs in (the C library's case tables differ between regions; these do not).
#pragma once

#include <QString>
#include <QStringView>

namespace platform {

// ---- comparison without regard to case --------------------------------------------------------------
// Two texts are equal without regard to case when their keys are equal, and ordered by their keys,
// code point by code point. The key is the text's canonical decomposition, simply case-folded (each code
// point on its own, as Unicode's CaseFolding.txt gives it: "ß" stays "ß", "I" folds to "i" in every
// region), then composed again (NFC). So "CAFÉ", "café" and "cafe" + U+0301 share one key, while
// "cafe" and "café" do not. An ASCII text's key is the text with A to Z lowered.

QString caseBlindKey(QStringView text);
// Orders two texts (keys, as a rule) by code point: a character beyond U+FFFF comes after every one
// below it, as in UTF-8 and UTF-32, not between U+D7FF and U+E000 as UTF-16 units would put it.
int compareCodePoints(QStringView a, QStringView b);
// The order of two texts without regard to case: their keys compared by code point.
int compareCaseBlind(QStringView a, QStringView b);
bool sameCaseBlind(QStringView a, QStringView b);
// The same order on UTF-8 texts, as the database engine meets them: equal to compareCaseBlind on the
// texts they encode, quick where they are ASCII.
int compareCaseBlindUtf8(const char* a, qsizetype na, const char* b, qsizetype nb);
// The case-blind key as a sort key: its UTF-16 units moved (the surrogates above the units from U+E000
// up) so that comparing sort keys unit by unit, as QString compares, orders them by code point as
// compareCaseBlind does. Equal texts have equal sort keys, and a text's sort key begins with the sort key
// of every start of the text's key. For lists that sort many texts and search them by their start; it is
// no text to show.
QString caseBlindSortKey(QStringView text);

// ---- one-line text --------------------------------------------------------------------------------
// What a one-line box holds, however the text came in (typed, pasted, dropped or set by the program):
// a line break (CR, LF, CR LF, VT, FF, NEL, U+2028, U+2029) or a tab becomes a blank, and a run of them
// one blank; every other control character (U+0000 to U+001F, U+007F to U+009F) is dropped; the rest is
// put in its composed form (NFC).
QString oneLineText(QStringView text);

// The characters of a text as the length limits count them: code points (a character beyond U+FFFF, an
// emoji for one, is one character, not two UTF-16 units).
qsizetype characterCount(QStringView text);

// ---- direction marks ------------------------------------------------------------------------------
// The invisible marks that set the writing direction (U+061C, U+200E, U+200F, U+202A to U+202E, U+2066
// to U+2069): the right-to-left regions put them into dates and numbers they show; they are no part of
// the value.
bool isDirectionMark(char32_t c);
QString withoutDirectionMarks(QStringView text);

} // namespace platform
