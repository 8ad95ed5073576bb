// The indicia forms database and artwork the build writes beside the program: read as the program
// reads it, and checked against itself (the customer-number area of every picture is blank).
#include "datasources/engine/Engine.h"
#include "document/IndiciaForms.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <gtest/gtest.h>

namespace {

QString dataDir() { return QStringLiteral(MORVELANT_FORMS_DATA_DIR); }

TEST(FormsDatabase, TheBuildsDatabaseOpensWithThePasswordAndItsArtLeavesTheNumberAreaBlank)
{
    const QString db = QDir(dataDir()).filePath("Calvorim.mdb");
    if (!QFileInfo::exists(db)) GTEST_FAIL() << "the build did not write " << db.toStdString() << " (target morvelant_forms_db)";
    auto database = engine::OpenDatabase(db, false, true, ";PWD=" + indicia::FormsPassword());
    const QVector<engine::Field> fields = database->TableFields("indiciaCanada");
    QStringList names;
    for (const engine::Field& f : fields) names << f.Name;
    EXPECT_EQ(names, QStringList({"ID", "IndiciaName", "IndiciaPicture", "language_code", "CPCpositionX", "CPCpositionY"}));
    auto rs = database->OpenRecordset("indiciaCanada");
    EXPECT_EQ(rs->RecordCount(), 10);
    database->Close();

    indicia::IndiciaForms forms(db, dataDir());
    EXPECT_EQ(forms.names("EN"), QStringList({"Lettermail", "Addressed Admail", "Dimensional Addressed Admail",
                                               "Publication Mail", "Catalogue Mail"}));
    const QStringList french = forms.names("FR");
    ASSERT_EQ(french.size(), 5);
    EXPECT_EQ(french[1], QString::fromUtf8("M\xC3\xA9" "diaposte avec adresse"));
    for (const QString& language : {QStringLiteral("EN"), QStringLiteral("FR")}) {
        for (const QString& name : forms.names(language)) {
            SCOPED_TRACE(name.toStdString());
            const auto row = forms.row(name);
            ASSERT_TRUE(row);
            EXPECT_FALSE(row->IndiciaPicture.contains('/') || row->IndiciaPicture.contains('\\'));
            const indicia::FormPicture picture = forms.picture(name, language, {});
            ASSERT_FALSE(picture.image.isNull()) << picture.error.toStdString();
            const QImage image = picture.image.convertToFormat(QImage::Format_Grayscale8);
            EXPECT_EQ(image.size(), QSize(1724, 921));
            // The number area, inside the frame: from the fraction X of the width to the right edge,
            // from the fraction Y above the bottom edge down to the bottom.
            const int frame = 20;
            const int x0 = int(row->CPCpositionX * image.width());
            const int y0 = int(image.height() - image.height() * row->CPCpositionY);
            int ink = 0;
            for (int y = y0; y < image.height() - frame; ++y) {
                const uchar* line = image.constScanLine(y);
                for (int x = x0; x < image.width() - frame; ++x) ink += line[x] < 200;
            }
            EXPECT_EQ(ink, 0);
            // and the art is not blank elsewhere
            int elsewhere = 0;
            for (int y = frame; y < y0; ++y) {
                const uchar* line = image.constScanLine(y);
                for (int x = frame; x < image.width() - frame; ++x) elsewhere += line[x] < 128;
            }
            EXPECT_GT(elsewhere, 1000);
        }
    }
}

} // namespace
