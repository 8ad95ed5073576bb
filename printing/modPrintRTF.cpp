/*
 * Lays out a text in a QTextDocument and draws it into a rectangle on the printer. The target's
 * scale is switched for the drawing and put back after success and failure alike, and standard
 * exceptions become a false result.
 */
#include "printing/modPrintRTF.h"

#include "foundation/Errors.h"
#include "render/FontCopy.h"
#include "render/IPrinterTarget.h"

#include <QFont>
#include <QTextDocument>
#include <QTextOption>
#include <limits>

namespace modPrintRTF {

bool PrintRTF(IPrinterTarget& printer, const GraphicTextProps& text, qint32& left, qint32& top, qint32& width,
              qint32& height)
{
    const int savedScale = printer.ScaleMode();
    bool ok = true;
    try {
        printer.setScaleMode(1);
        // Added in 64 bits so that an overflow shows: a left of 2147483000 and a width of 1000
        // give 2147484000, above the limit of 2147483647.
        const qint64 right = qint64(left) + width;
        const qint64 bottom = qint64(top) + height;
        if (right > std::numeric_limits<qint32>::max() || right < std::numeric_limits<qint32>::min() ||
            bottom > std::numeric_limits<qint32>::max() || bottom < std::numeric_limits<qint32>::min())
            throw VbError(VbErr::Overflow, QStringLiteral("Overflow"));
        if (!text.Text.isEmpty()) {
            QTextDocument document;
            QFont font;
            CopyFontAttributes(font, text.Font);
            document.setDefaultFont(font);
            QTextOption option = document.defaultTextOption();
            option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            document.setDefaultTextOption(option);
            // Qt's default margin would shift the text and narrow its lines.
            document.setDocumentMargin(0);
            QString plain = text.Text;
            plain.replace(QLatin1String("\r\n"), QLatin1String("\n"));
            document.setPlainText(plain);
            ok = printer.PrintRichText(document, QRectF(left, top, width, height));
        }
    } catch (const std::exception&) {
        ok = false;
    }
    try {
        // This has its own try because it must run after a failed drawing too.
        printer.setScaleMode(savedScale);
    } catch (const std::exception&) {
        ok = false;
    }
    return ok;
}

} // namespace modPrintRTF
