#pragma once
// Text positions of the design model count a line break as two characters (CR LF), as the rich text
// boxes always reported them; QTextCursor counts a paragraph break as one. These convert between them
// for one QTextDocument.
#include <QString>

class QTextDocument;

namespace design {
// The document's plain text with CR LF between paragraphs.
QString CrLfPlainText(const QTextDocument& document);
// A position counting CR LF as two to a QTextCursor position; a position between CR and LF maps to the
// end of that paragraph. Clamped to the document.
int CrLfToCursor(const QTextDocument& document, int position);
// A QTextCursor position to a position counting CR LF as two.
int CursorToCrLf(const QTextDocument& document, int cursorPosition);
} // namespace design
