#include "document/PositionAdapter.h"

#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

namespace design {

QString CrLfPlainText(const QTextDocument& document)
{
    QStringList blocks;
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) blocks << b.text();
    return blocks.join(QStringLiteral("\r\n"));
}

int CrLfToCursor(const QTextDocument& document, int position)
{
    if (position <= 0) return 0;
    int crlf = 0; // start of the current block in CR LF counting
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
        const int len = b.length() - 1; // without the paragraph separator
        if (position <= crlf + len) return b.position() + (position - crlf);
        if (!b.next().isValid()) return b.position() + len; // past the end
        if (position < crlf + len + 2) return b.position() + len; // between CR and LF
        crlf += len + 2;
    }
    return 0;
}

int CursorToCrLf(const QTextDocument& document, int cursorPosition)
{
    if (cursorPosition <= 0) return 0;
    const QTextBlock b = document.findBlock(cursorPosition);
    if (!b.isValid()) {
        const QTextBlock last = document.lastBlock();
        return last.blockNumber() + last.position() + last.length() - 1;
    }
    // Every earlier block adds one character for the LF of its CR LF.
    return cursorPosition + b.blockNumber();
}

} // namespace design
