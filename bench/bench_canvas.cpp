// Moving objects on a full design: snapped drops, nudges and handle releases with every object slot in
// use (12 merged four-line address boxes, 5 pictures, 3 barcodes, 5 rotated texts, permit, indicia).
// Prints the median and the worst time of each.
//
//   QT_QPA_PLATFORM=offscreen build/bench/bench_canvas [drops] [nudges] [releases]
#include "designer/frmDocument.h"
#include "document/AppState.h"
#include "foundation/modMorvelantSettings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {
// Takes its own copy to sort. It needs at least one figure; with an even count the median is the
// upper of the two middle ones, index 500 of 1000.
void report(const char* what, std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    std::printf("%-22s %6zu runs  median %.3f ms  worst %.3f ms\n", what, ms.size(), ms[ms.size() / 2], ms.back());
}

// Restarts the timer for each run and converts nanoseconds to milliseconds. The run number goes to
// the callback so that it can vary its input.
std::vector<double> timeRuns(int runs, const std::function<void(int)>& run)
{
    std::vector<double> ms;
    ms.reserve(runs);
    QElapsedTimer timer;
    for (int i = 0; i < runs; ++i) {
        timer.start();
        run(i);
        ms.push_back(timer.nsecsElapsed() / 1e6);
    }
    return ms;
}
} // namespace

int main(int argc, char** argv)
{
    // Has to be set before QApplication is built, which picks its platform plugin then. A value
    // set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    // Set before AppState exists, because the grid settings below are saved through state.registry
    // and belong in a scratch folder.
    qputenv("MORVELANT_REGISTRY_DIR", QFile::encodeName(home.path()));
    QApplication app(argc, argv);
    const int drops = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int nudges = argc > 2 ? std::atoi(argv[2]) : 1000;
    const int releases = argc > 3 ? std::atoi(argv[3]) : 100;

    AppState state;
    state.UnitScaleMode = 5;
    auto data = std::make_shared<engine::TableData>();
    data->name = QStringLiteral("Addresses");
    for (const char* c : {"Name", "Street", "City", "ZIP"}) data->fields.push_back(engine::Field{QString::fromLatin1(c)});
    for (int r = 0; r < 1000; ++r)
        data->rows.push_back({QStringLiteral("Person %1").arg(r), QStringLiteral("%1 Main Street").arg(r),
                              QStringLiteral("Springfield"), QStringLiteral("%1").arg(10000 + r)});
    // The table must be in place and marked open before the merged boxes are displayed, since
    // their fields take their text from it.
    state.MergeRecordset = std::make_unique<engine::Recordset>(data);
    state.RecordsetOpen = true;
    Settings(state.registry).SaveSnapToGrid(true);
    // A grid of an eighth of an inch, saved before the document window is built and loaded.
    Settings(state.registry).SaveGridSize(0.125f);

    frmDocument doc(state, nullptr, 96.0);
    doc.resize(1100, 700);
    doc.Form_Load();
    doc.setPicture1Size(9.5, 4.125);
    for (int i = 0; i < 12; ++i) {
        std::vector<TextUnit> units;
        for (const char* text : {"<<Name>>", "\r\n", "<<Street>>", "\r\n", "<<City>>", "<<ZIP>>"}) {
            TextUnit u;
            u.TEXT = QString::fromLatin1(text);
            // Texts in double angle brackets get type 1, line breaks type 2. City and ZIP have no
            // break between them and share a line.
            u.TYPE = u.TEXT.startsWith(QLatin1String("<<")) ? 1 : 2;
            u.FONTNAME = QStringLiteral("DejaVu Sans");
            u.FONTSIZE = 10;
            units.push_back(u);
        }
        state.TextBoxes[i].Units = units;
        // Four columns by three rows: box 7 is column 3, row 1, at x = 6.8 and y = 1.4.
        doc.setGeometry(ControlKind::rtBox, i, ObjectRect{0.2 + (i % 4) * 2.2, 0.2 + (i / 4) * 1.2, 2.0, 1.0});
        doc.setObjectVisible(ControlKind::rtBox, i, true);
    }
    QTemporaryDir pictures;
    QImage logo(200, 120, QImage::Format_RGB32);
    logo.fill(Qt::darkBlue);
    const QString logoPath = pictures.filePath(QStringLiteral("logo.png"));
    // Written to disk because loadPicture takes a path.
    logo.save(logoPath);
    for (int i = 0; i < 5; ++i) {
        doc.loadPicture(i, logoPath);
        // The five pictures form a row, 1.8 inches apart from x = 0.2 to 7.4, while the rotated
        // texts form a column at x = 8.8.
        doc.setGeometry(ControlKind::pbGraphic, i, ObjectRect{0.2 + i * 1.8, 3.0, 1.0, 0.6});
        doc.setObjectVisible(ControlKind::pbGraphic, i, true);
        doc.setGeometry(ControlKind::pbRotateText, i, ObjectRect{8.8, 0.2 + i * 0.7, 0.5, 0.6});
        doc.setObjectVisible(ControlKind::pbRotateText, i, true);
    }
    for (int i = 0; i < 3; ++i) {
        doc.setGeometry(ControlKind::pBarcode, i, ObjectRect{0.2 + i * 2.5, 3.7, 2.3, 0.3});
        doc.setObjectVisible(ControlKind::pBarcode, i, true);
    }
    doc.setGeometry(ControlKind::pbPermit, 0, ObjectRect{7.5, 0.2, 1.0, 0.8});
    doc.setObjectVisible(ControlKind::pbPermit, 0, true);
    doc.setGeometry(ControlKind::pbIndicia, 0, ObjectRect{7.5, 1.2, 2.0, 1.0});
    doc.setObjectVisible(ControlKind::pbIndicia, 0, true);
    // Switched before displayDocument, so the first full draw already happens outside template
    // mode.
    state.DocumentState.TemplateMode = false;
    doc.show();
    doc.displayDocument();
    // Lets the first show and paint finish before timing starts.
    QCoreApplication::processEvents();

    // Snapped drops of picture 2, as a press and release would give them.
    doc.SelectedKind = 13;
    doc.GraphicIndex = 2;
    // With GrabY, places the grab point a tenth of an inch inside the picture from its corner.
    doc.GrabX = 0.1;
    doc.GrabY = 0.1;
    report("snapped drop", timeRuns(drops, [&](int i) {
        // The x values run from 1.0 to 5.9 and the y values from 2.8 to 2.86. Most lie off the
        // 0.125 grid, so snapping has work to do.
        doc.Picture1_DragDrop(1.0 + (i % 50) * 0.1, 2.8 + (i % 7) * 0.01);
        // Inside the timed callback, so repaints that the drop has posted count towards its time.
        QCoreApplication::processEvents();
    }));
    report("nudge", timeRuns(nudges, [&](int i) {
        // Alternates the two key codes, 37 on even runs and 39 on odd ones, so the picture does
        // not wander off the design.
        doc.NudgeObject(ControlKind::pbGraphic, 2, i % 2 ? 39 : 37);
        QCoreApplication::processEvents();
    }));
    // Handle releases on text box 5: its width toggles by a quarter inch, then the design is redrawn.
    doc.DrawResizeHandles(ControlKind::rtBox, 5);
    report("handle release", timeRuns(releases, [&](int i) {
        // Even runs add a quarter inch and odd runs take it back, so the box does not grow with
        // the number of releases.
        doc.picHandle_MouseUp(3, i % 2 ? -0.25 : 0.25, 0);
        QCoreApplication::processEvents();
    }));
    return 0;
}
