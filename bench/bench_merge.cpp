// Merging one text box for every record of a large mailing: a six-line address box with four fields,
// a right-aligned and a centred line, 10,000 records. Reports the time per record for the line model
// alone (what the print run lays out) and for the full canvas merge into a QTextDocument.
//
//   build/bench/bench_merge [records]
#include "document/MergeRTF.h"
#include "tests/common/FakeWindows.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <cstdlib>

namespace {

TextUnit makeUnit(const QString& text, int type, int justification = 0, int size = 10)
{
    TextUnit u;
    u.TEXT = text;
    u.TYPE = static_cast<int16_t>(type);
    u.JUSTIFICATION = static_cast<int16_t>(justification);
    u.FONTNAME = QStringLiteral("DejaVu Sans");
    u.FONTSIZE = size;
    return u;
}

std::vector<TextUnit> addressBox()
{
    const TextUnit nl = makeUnit(QStringLiteral("\r\n"), 2);
    return {
        makeUnit(QStringLiteral("PERSONAL"), 0, 2, 12), nl,                                   // centred
        makeUnit(QStringLiteral("<<NAME>>"), 1), nl,                                          // field
        makeUnit(QStringLiteral("<<STREET>>"), 1), nl,                                        // field
        makeUnit(QStringLiteral("<<CITY>>"), 1), makeUnit(QStringLiteral(","), 3),
        makeUnit(QStringLiteral(" "), 3), makeUnit(QStringLiteral("<<ZIP>>"), 1), nl,          // two fields
        makeUnit(QStringLiteral("Ref."), 0), makeUnit(QStringLiteral("Bag 3"), 0, 1), nl,     // right part
        makeUnit(QStringLiteral("USA"), 0),
    };
}

std::shared_ptr<engine::TableData> records(int count)
{
    auto data = std::make_shared<engine::TableData>();
    data->name = QStringLiteral("ADDRESSES");
    for (const char* c : {"NAME", "STREET", "CITY", "ZIP"})
        data->fields.push_back(engine::Field{QString::fromLatin1(c), engine::FieldType::Text, 50});
    for (int i = 0; i < count; ++i) {
        // Every tenth street is Null, so the blank-line handling is part of the run.
        const QVariant street = i % 10 == 0 ? QVariant() : QVariant(QStringLiteral("%1 Main Street").arg(i));
        data->rows.push_back({QVariant(QStringLiteral("  Customer number %1 ").arg(i)), street,
                              QVariant(QStringLiteral("Springfield")), QVariant(QStringLiteral("%1").arg(10000 + i))});
    }
    return data;
}

// Screen sizes stay as stored, whatever printers the machine has, so runs are comparable.
struct NoPrinter : ITextMeasure {
    bool printerInstalled() const override { return false; }
    double screenWidthTwips(const QFont&, const QString&) const override { return 0; }
    double printerWidthTwips(const QFont&, const QString&) const override { return 0; }
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;

    fakes::FakeDesignWindow canvas;
    canvas.setGeometry(ControlKind::rtBox, 0, ObjectRect{1, 1, 3.5, 1.5}); // inches
    canvas.setObjectVisible(ControlKind::rtBox, 0, true);
    AppState state;
    state.designWindow = &canvas;
    state.TextBoxes[0].BLANKLINE = design::BlankMoveUp;
    state.TextBoxes[0].UPPERCASE = 1;
    state.TextBoxes[0].Units = addressBox();
    state.MergeRecordset = std::make_unique<engine::Recordset>(records(count));

    const NoPrinter noPrinter;
    const double width = merge::DesignToPixels(3.5, canvas.Convert());

    // Warm-up: font metrics are created once per font.
    merge::BoxModel warm = merge::BuildBoxModel(state, 0, true);
    merge::LayoutBox(warm, merge::DefaultRunMeasure(), width);
    MergeRTF(state, 0, true, noPrinter, merge::DefaultRunMeasure());

    QElapsedTimer timer;
    std::size_t characters = 0;
    state.MergeRecordset->MoveFirst();
    timer.start();
    for (; !state.MergeRecordset->EOF(); state.MergeRecordset->MoveNext()) {
        merge::BoxModel box = merge::BuildBoxModel(state, 0, true);
        merge::LayoutBox(box, merge::DefaultRunMeasure(), width);
        for (const merge::Line& l : box.lines) characters += l.text().size();
    }
    const double modelMs = timer.nsecsElapsed() / 1e6;

    state.MergeRecordset->MoveFirst();
    timer.restart();
    for (; !state.MergeRecordset->EOF(); state.MergeRecordset->MoveNext())
        MergeRTF(state, 0, true, noPrinter, merge::DefaultRunMeasure());
    const double fullMs = timer.nsecsElapsed() / 1e6;

    std::printf("records: %d (six lines, four fields, one right and one centred line)\n", count);
    std::printf("line model + layout:        %8.1f ms total, %.4f ms per record (%zu characters)\n", modelMs,
                modelMs / count, characters);
    std::printf("MergeRTF into QTextDocument: %8.1f ms total, %.4f ms per record (target < 0.5)\n", fullMs,
                fullMs / count);
    std::printf("last box: %s\n", qPrintable(canvas.rtBoxPlainText(0).replace(QStringLiteral("\r\n"), QStringLiteral(" | "))));
    return fullMs / count < 0.5 ? 0 : 1;
}
