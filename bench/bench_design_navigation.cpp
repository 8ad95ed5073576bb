// Stepping through a large merge table in the design window: every "next" redraws the counter, the
// buttons and twelve merged text boxes. Prints the time per record and for the jumps (last, Go To).
//
//   QT_QPA_PLATFORM=offscreen build/bench/bench_design_navigation [records] [steps]
#include "designer/frmDocument.h"
#include "document/AppState.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char** argv)
{
    // Must precede QApplication, which chooses its platform plugin when it is built; a caller's
    // own setting wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    // Directs the settings to a scratch folder before AppState is created.
    qputenv("MORVELANT_REGISTRY_DIR", QFile::encodeName(home.path()));
    QApplication app(argc, argv);
    const int records = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int steps = argc > 2 ? std::atoi(argv[2]) : 1000;

    AppState state;
    state.UnitScaleMode = 5;
    auto data = std::make_shared<engine::TableData>();
    data->name = QStringLiteral("Addresses");
    for (const char* c : {"Name", "Street", "City", "ZIP"}) data->fields.push_back(engine::Field{QString::fromLatin1(c)});
    // The remainder keeps the ZIP at five digits however many records are asked for: record 95,000
    // gets 15000.
    for (int r = 0; r < records; ++r)
        data->rows.push_back({QStringLiteral("Person %1").arg(r), QStringLiteral("%1 Main Street").arg(r),
                              QStringLiteral("Springfield"), QStringLiteral("%1").arg(10000 + r % 90000)});
    state.MergeRecordset = std::make_unique<engine::Recordset>(data);
    state.RecordsetOpen = true;

    frmDocument doc(state, nullptr, 96.0);
    doc.resize(1100, 700);
    doc.Form_Load();
    for (int i = 0; i < 12; ++i) {
        TextUnit name, line, street, line2, city, zip;
        name.TEXT = QStringLiteral("<<Name>>");
        name.TYPE = 1;
        line.TEXT = QStringLiteral("\r\n");
        line.TYPE = 2;
        street.TEXT = QStringLiteral("<<Street>>");
        street.TYPE = 1;
        city.TEXT = QStringLiteral("<<City>>");
        city.TYPE = 1;
        zip.TEXT = QStringLiteral("<<ZIP>>");
        zip.TYPE = 1;
        // The same font goes on all five units, before they are copied into the boxes.
        for (TextUnit* u : {&name, &line, &street, &city, &zip}) {
            u->FONTNAME = QStringLiteral("DejaVu Sans");
            u->FONTSIZE = 10;
        }
        // The list copies the units, so one line break can serve twice. City and ZIP follow each
        // other without a break.
        state.TextBoxes[i].Units = std::vector<TextUnit>{name, line, street, line, city, zip};
        // Four boxes to a row, three rows: box 5 stands at x = 2.4 and y = 1.4.
        doc.setGeometry(ControlKind::rtBox, i, ObjectRect{0.2 + (i % 4) * 2.2, 0.2 + (i / 4) * 1.2, 2.0, 1.0});
        doc.setObjectVisible(ControlKind::rtBox, i, true);
    }
    doc.show();

    // Leaves template mode before the timer starts, so the steps draw merged record text.
    state.DocumentState.TemplateMode = false;
    QElapsedTimer timer;
    timer.start();
    doc.cmdMoveFirst_Click();
    // Starts at 1 because the move to the first record counts as a step: 1000 steps are one first
    // and 999 nexts, divided by 1000 below. The loop does not process events itself, so repaints
    // left in the queue are not part of the figure.
    for (int i = 1; i < steps; ++i) doc.cmdMoveNext_Click();
    const double perRecord = timer.nsecsElapsed() / 1e6 / steps;

    timer.restart();
    doc.cmdMoveLast_Click();
    const double last = timer.nsecsElapsed() / 1e6;
    timer.restart();
    // The comma makes both clicks one loop body. The figure is per pair, over 20 pairs, and each
    // backward step undoes a forward one, so the position stays near where the last jump left it.
    for (int i = 0; i < 20; ++i) doc.cmdAdvance5Percent_Click(), doc.cmdMovePrevious5Percent_Click();
    const double stepPair = timer.nsecsElapsed() / 1e6 / 20;

    std::printf("%d records, 12 merged text boxes: next %.2f ms/record over %d records; last %.2f ms; "
                "step forward+back %.2f ms\n",
                records, perRecord, steps, last, stepPair);
    // Shows where the navigation ended, as a check that the clicks really moved through the table.
    std::printf("counter: %s\n", qPrintable(doc.txtRecNum()));
    return 0;
}
