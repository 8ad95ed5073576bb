// Writes the forms database of the Canadian indicia and its pictures into a data folder:
//   make_forms_db <data folder>
// The database goes through a temporary name and is renamed when complete, so a build stopped half-way
// never leaves a file the program would take for whole. The artwork is our own: a frame, the
// postage-paid wording in both languages, the mailing type's name, and the customer-number area left
// blank where the table says the number goes.
#include "datasources/engine/SqliteDriver.h"
#include "document/IndiciaFormsTable.h"
#include "foundation/Errors.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>

namespace {

// The number area: from this fraction of the width to the right edge, its top this fraction of the
// height above the bottom edge. The art leaves it blank and the table carries the same figures.
constexpr double kNumberX = 0.42;
constexpr double kNumberY = 0.36;
// 73 x 39 mm at 600 dpi, the largest indicia.
constexpr int kWidth = 1724;
constexpr int kHeight = 921;

struct Form {
    int id;
    const char* name; // UTF-8
    const char* picture;
    const char* language;
};

const Form kForms[] = {
    {1, "Lettermail", "indicia_lettermail_en.png", "EN"},
    {2, "Addressed Admail", "indicia_addressed_admail_en.png", "EN"},
    {3, "Dimensional Addressed Admail", "indicia_dimensional_admail_en.png", "EN"},
    {4, "Publication Mail", "indicia_publication_mail_en.png", "EN"},
    {5, "Catalogue Mail", "indicia_catalogue_mail_en.png", "EN"},
    {6, "Poste-lettres", "indicia_lettermail_fr.png", "FR"},
    {7, "M\xC3\xA9" "diaposte avec adresse", "indicia_addressed_admail_fr.png", "FR"},
    {8, "M\xC3\xA9" "diaposte avec adresse dimensionnelle", "indicia_dimensional_admail_fr.png", "FR"},
    {9, "Poste-publications", "indicia_publication_mail_fr.png", "FR"},
    {10, "Poste-catalogue", "indicia_catalogue_mail_fr.png", "FR"},
};

void fitText(QPainter& p, const QRectF& box, const QString& text, int pixelSize, bool bold)
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setBold(bold);
    font.setPixelSize(pixelSize);
    // Long names shrink until they fit the line.
    while (font.pixelSize() > 20 && QFontMetricsF(font).horizontalAdvance(text) > box.width())
        font.setPixelSize(font.pixelSize() - 4);
    p.setFont(font);
    p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, text);
}

QImage drawForm(const Form& form)
{
    QImage image(kWidth, kHeight, QImage::Format_Grayscale8);
    image.fill(255);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(QPen(Qt::black, 12));
    p.drawRect(QRectF(6, 6, kWidth - 12, kHeight - 12));

    const bool french = QByteArray(form.language) == "FR";
    const QString paid = french ? QStringLiteral("Port pay\u00E9 / Postage paid") : QStringLiteral("Postage paid / Port pay\u00E9");
    const double margin = 60;
    // Everything written stays above the number area's top, so the number never meets ink.
    const double numberTop = kHeight - kHeight * kNumberY;
    p.setPen(Qt::black);
    fitText(p, QRectF(margin, 50, kWidth - 2 * margin, 150), paid, 110, true);
    fitText(p, QRectF(margin, 230, kWidth - 2 * margin, 130), QString::fromUtf8(form.name), 96, false);
    p.setPen(QPen(Qt::black, 6));
    p.drawLine(QPointF(margin, numberTop - 60), QPointF(kWidth - margin, numberTop - 60));
    // The left part of the bottom band holds the wording that names the number beside it.
    fitText(p, QRectF(margin, numberTop, kWidth * kNumberX - 2 * margin, 130),
            french ? QStringLiteral("N\u00B0 de client") : QStringLiteral("Customer No."), 64, false);
    p.end();
    return image;
}

int run(const QString& folder)
{
    QDir().mkpath(folder);
    const QDir dir(folder);
    for (const Form& f : kForms) {
        const QString path = dir.filePath(QString::fromLatin1(f.picture));
        const QString temp = path + QStringLiteral(".part");
        QFile::remove(temp);
        if (!drawForm(f).save(temp, "PNG")) {
            std::fprintf(stderr, "make_forms_db: cannot write %s\n", qPrintable(temp));
            return 1;
        }
        QFile::remove(path);
        if (!QFile::rename(temp, path)) {
            std::fprintf(stderr, "make_forms_db: cannot rename %s\n", qPrintable(temp));
            return 1;
        }
    }

    const QString target = dir.filePath(QStringLiteral("Calvorim.mdb"));
    const QString temp = dir.filePath(QStringLiteral("Calvorim.mdb.part"));
    QFile::remove(temp);
    {
        auto db = engine::CreateDatabase(temp);
        const engine::TableDef def = indicia::FormsTableDef();
        db->AppendTableDef(def);
        for (const Form& f : kForms) {
            db->AddRow(def.Name, {{QStringLiteral("ID"), f.id},
                                  {QStringLiteral("IndiciaName"), QString::fromUtf8(f.name)},
                                  {QStringLiteral("IndiciaPicture"), QString::fromLatin1(f.picture)},
                                  {QStringLiteral("language_code"), QString::fromLatin1(f.language)},
                                  {QStringLiteral("CPCpositionX"), kNumberX},
                                  {QStringLiteral("CPCpositionY"), kNumberY}});
        }
        db->Close();
    }
    QFile::remove(target);
    if (!QFile::rename(temp, target)) {
        std::fprintf(stderr, "make_forms_db: cannot rename %s\n", qPrintable(temp));
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_forms_db <data folder>\n");
        return 2;
    }
    try {
        return run(QString::fromLocal8Bit(argv[1]));
    } catch (const VbError& e) {
        std::fprintf(stderr, "make_forms_db: %s\n", qPrintable(e.Description));
        return 1;
    }
}
