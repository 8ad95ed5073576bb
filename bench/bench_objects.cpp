// Pictures and rotated texts on the design: loading five 12-megapixel JPEGs (time per load), 100 redraws
// of a design holding them and five rotated texts (median), and converting a WMF of 10,000 records.
//
//   QT_QPA_PLATFORM=offscreen build/bench/bench_objects [redraws]
#include "designer/frmDocument.h"
#include "document/AppState.h"
#include "render/PictureLoader.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>
#include <QtEndian>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// All input is generated here: five large JPEGs that differ in the place and hue of one block, and
// a metafile assembled byte by byte with the little-endian append helpers. main gives the pictures
// to the design window and puts the rotated texts in the AppState it shares with that window, then
// redraws the whole design repeatedly. The timer restarts for each load and redraw, and the single
// results are kept so that the median and the worst can be reported. The metafile conversion runs
// apart from the window, straight through the picture loader.
void put16(QByteArray& b, quint16 v) { v = qToLittleEndian(v); b.append(reinterpret_cast<const char*>(&v), 2); }
void put32(QByteArray& b, quint32 v) { v = qToLittleEndian(v); b.append(reinterpret_cast<const char*>(&v), 4); }

// A plain WMF of `rectangles` filled rectangles, each with its own brush (three records each).
QByteArray bigWmf(int rectangles)
{
    QByteArray r;
    // A record is its length in 16-bit words (32 bits), a function number, then parameters. Here 2
    // + 1 + 2 = 5 words. The next record sets the window extent, with y (2000) before x (4000).
    put32(r, 5), put16(r, 0x020B), put16(r, 0), put16(r, 0);
    put32(r, 5), put16(r, 0x020C), put16(r, 2000), put16(r, 4000);
    for (int i = 0; i < rectangles; ++i) {
        // The unsigned multiplication wraps and scatters the colours; the mask keeps 24 bits so
        // the top byte of the colour stays zero.
        put32(r, 7), put16(r, 0x02FC), put16(r, 0), put32(r, quint32(i * 2654435761u) & 0xFFFFFF), put16(r, 0);
        // Selects object 0. Each brush is deleted before the next is created, so slot 0 is free
        // again every time and the header can declare a single object.
        put32(r, 4), put16(r, 0x012D), put16(r, 0);
        // The largest corner is 3899 + 100 = 3999 by 1899 + 100 = 1999, so every rectangle stays
        // inside the 4000 x 2000 window.
        const quint16 x = quint16((i * 37) % 3900), y = quint16((i * 53) % 1900);
        // The parameters run in reverse: bottom, right, top, left.
        put32(r, 7), put16(r, 0x041B), put16(r, y + 100), put16(r, x + 100), put16(r, y), put16(r, x);
        put32(r, 4), put16(r, 0x01F0), put16(r, 0); // delete the brush
    }
    put32(r, 3), put16(r, 0);
    QByteArray h;
    // The header is 9 words (18 bytes) and gives the file size in words, the object count and the
    // longest record, 7 words. For 2500 rectangles the records take 26 + 2500 * 44 = 110026 bytes,
    // so the size is (18 + 110026) / 2 = 55022.
    put16(h, 1), put16(h, 9), put16(h, 0x0300), put32(h, quint32((18 + r.size()) / 2)), put16(h, 1), put32(h, 7), put16(h, 0);
    return h + r;
}

double median(std::vector<double> v)
{
    // v is a copy, so the caller's order is kept. It must hold at least one value; with an even
    // count the upper middle one is taken, index 50 of 100.
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("MORVELANT_REGISTRY_DIR", QFile::encodeName(home.path()));
    QApplication app(argc, argv);
    const int redraws = argc > 1 ? std::atoi(argv[1]) : 100;

    QTemporaryDir dir;
    QStringList jpegs;
    for (int i = 0; i < 5; ++i) {
        QImage img(4000, 3000, QImage::Format_RGB32);
        QPainter p(&img);
        p.fillRect(img.rect(), QLinearGradient(0, 0, 4000, 3000));
        p.fillRect(QRect(500 * i, 400, 1200, 900), QColor::fromHsv(60 * i, 200, 220));
        // Painting has to be finished before the image is written out.
        p.end();
        const QString path = dir.filePath(QStringLiteral("photo%1.jpg").arg(i));
        QImageWriter(path, "jpeg").write(img);
        jpegs << path;
    }

    // Declared before doc, so it outlives the window that refers to it.
    AppState state;
    state.UnitScaleMode = 5;
    frmDocument doc(state, nullptr, 96.0);
    state.designWindow = &doc;
    doc.resize(1100, 700);
    doc.Form_Load();
    doc.setPicture1Size(9.5, 4.125);

    std::vector<double> loads;
    QElapsedTimer t;
    for (int i = 0; i < 5; ++i) {
        // The pictures sit side by side: the fifth starts at 0.2 + 4 * 1.8 = 7.4 and ends at 9.0,
        // within the width of 9.5 set above.
        doc.setGeometry(ControlKind::pbGraphic, i, ObjectRect{0.2 + i * 1.8, 0.2, 1.6, 1.2});
        doc.setObjectVisible(ControlKind::pbGraphic, i, true);
        t.start();
        if (!doc.loadPicture(i, jpegs[i])) std::printf("load failed: %s\n", qPrintable(doc.pictureError()));
        // A failed load is reported, but its time still counts in the figures.
        loads.push_back(t.nsecsElapsed() / 1e6);
    }
    for (int i = 0; i < 5; ++i) {
        RotateTextRecord& r = state.RotateTexts[i];
        r.FONTNAME = QStringLiteral("DejaVu Sans");
        r.FONTSIZE = 14;
        r.TEXT = QStringLiteral("Rotated text number %1").arg(i);
        // Gives 15, 45, 75, 105 and 135 degrees, so no text is drawn level or upright.
        r.ANGLE = 30.0f * i + 15;
        doc.setGeometry(ControlKind::pbRotateText, i, ObjectRect{0.5 + i * 1.7, 2.0, 1, 1});
        doc.setObjectVisible(ControlKind::pbRotateText, i, true);
    }
    std::vector<double> draws;
    for (int k = 0; k < redraws; ++k) {
        t.start();
        doc.displayDocument();
        draws.push_back(t.nsecsElapsed() / 1e6);
    }
    std::printf("load a 12-megapixel JPEG   median %.1f ms  worst %.1f ms\n", median(loads),
                *std::max_element(loads.begin(), loads.end()));
    std::printf("displayDocument, 5 pictures + 5 rotated texts  %d runs  median %.2f ms  worst %.2f ms\n", redraws,
                median(draws), *std::max_element(draws.begin(), draws.end()));

    QFile wmf(dir.filePath(QStringLiteral("big.wmf")));
    wmf.open(QIODevice::WriteOnly);
    wmf.write(bigWmf(2500)); // 4 records per rectangle: 10,000 records
    // Closing flushes the data to disk before the loader opens the file by name.
    wmf.close();
    t.start();
    const render::PictureLoad load = render::LoadPicture(wmf.fileName());
    std::printf("convert a WMF of 10,000 records  %.0f ms  %s\n", t.nsecsElapsed() / 1e6,
                load.ok() ? qPrintable(QStringLiteral("%1 x %2").arg(load.image.width()).arg(load.image.height()))
                          : qPrintable(load.reason));
    return 0;
}
