#pragma once

#include <QString>

namespace text_case {

// Lower case, split at single spaces, each word's first letter in upper case (an empty word
// stays empty), joined with single spaces: "LIBRARY SESSION" -> "Library Session".
QString capitalizeWords(const QString &text);
// A stored code read as words: every "_" a space, then capitalizeWords ("BOOK_COPY" -> "Book Copy").
QString codeWords(const QString &code);

} // namespace text_case
