// Arbitrary bytes as a job file: the reader and every loader must end in rows or a clear error, never
// a crash or a hang. The windows are the tests' recording fakes; the merge file is always one data file
// inside a scratch folder, so the schema loader writes its sections (and converts label files) there
// and nowhere else.
#include "document/AppState.h"
#include "document/JobFile.h"
#include "document/modDocument.h"
#include "document/modJobs.h"
#include "foundation/Errors.h"
#include "tests/document/JobSampleDesign.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

namespace {
// A static, not a heap object: its folder goes with the process at its normal end.
QTemporaryDir& scratch()
{
    static QTemporaryDir dir;
    return dir;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    qputenv("MORVELANT_REGISTRY_DIR", scratch().filePath("registry").toUtf8());
    QFile data(scratch().filePath("data.txt"));
    if (data.open(QIODevice::WriteOnly)) data.write("Name\r\nAl Smith\r\n\r\nBo Jones\r\n2 Oak Ave\r\n");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    std::optional<jobfile::JobTable> table;
    try {
        table = jobfile::JobTable::parse(bytes);
    } catch (const VbError&) {
        return 0;
    }
    for (const jobfile::JobRow& row : table->rows()) {
        (void)jobfile::jobNumber(row.VALUE);
        try {
            (void)jobfile::jobBool(row.VALUE);
            (void)jobfile::leadingInt(row.VALUE);
        } catch (const VbError&) {
        }
    }
    jobfile::JobQuery q;
    q.CONTROL_TYPE = QStringLiteral("SCHEMA");
    q.CONTROL_MEMBER = QStringLiteral("COLWIDTH");
    (void)table->selectByUnitNumber(q);

    jobtest::WiredDesign wired;
    AppState& state = wired.state;
    wired.printing.printers = true;
    NewDocument(state);

    modJobs::JobReader reader{state, *table, {}};
    modJobs::LoadGlobalRows(reader);
    modJobs::LoadTextBoxes(reader);
    modJobs::LoadGraphics(reader);
    modJobs::LoadGraphicText(reader);
    modJobs::LoadBarcodes(reader);
    modJobs::LoadRotatedText(reader);
    modJobs::LoadPermit(reader);
    state.MergeFileName = scratch().filePath("data.txt");
    modJobs::LoadSchema(reader);
    modJobs::LoadIndicia(reader);
    // What was read must write back.
    (void)modJobs::JobRows(state);
    return 0;
}
