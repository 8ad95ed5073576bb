/*
 * Checks the table of user-interface texts behind clsResources, where a ResKey and a language code
 * select a text. Code 1 is French, 2 is German and any other code gives English. Each key has a
 * kind that says which languages have a text of their own, and whole-table sweeps compare the
 * texts with the rule of that kind, while other tests quote exact wording. A clsResources object
 * reads the caller's language variable at each call, so one object follows a change of language;
 * the tests rely on this throughout.
 */
#include "foundation/clsResources.h"

#include <QStringEncoder>

#include <gtest/gtest.h>

#include <iterator>
#include <map>

namespace {

// The sweeps rely on the keys being numbered from 0 to keyCount() - 1 without gaps. It does not
// check the range, which the last test uses to make values that name no key.
ResKey keyAt(int i)
{
    return static_cast<ResKey>(i);
}

// Builds an object for a single read. The object looks at the variable it was given, so lang has
// to live until text() returns; the QString handed back does not depend on either.
QString textIn(ResKey key, qint16 language)
{
    const qint16 lang = language;
    return clsResources(lang).text(key);
}

// Windows-1252 is Latin-1 except that 0x80-0x9F hold printable characters, five of them unused.
bool representableInCp1252(QChar c)
{
    // The 32 codes from 0x80 to 0x9F less the five unused ones leave the 27 characters listed
    // here. Their Unicode numbers lie elsewhere, so they need a list rather than a range.
    static const char16_t upper[] = {u'\u20AC', u'\u201A', u'\u0192', u'\u201E', u'\u2026', u'\u2020', u'\u2021',
                                     u'\u02C6', u'\u2030', u'\u0160', u'\u2039', u'\u0152', u'\u017D', u'\u2018',
                                     u'\u2019', u'\u201C', u'\u201D', u'\u2022', u'\u2013', u'\u2014', u'\u02DC',
                                     u'\u2122', u'\u0161', u'\u203A', u'\u0153', u'\u017E', u'\u0178'};
    const char16_t u = c.unicode();
    // In these two ranges the byte and the Unicode number are the same. An e with acute, U+00E9,
    // passes here; the euro sign, U+20AC, is found in the list. The control characters U+0080 to
    // U+009F are in neither and are refused, as is each half of a surrogate pair.
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return true;
    for (char16_t x : upper)
        if (x == u)
            return true;
    return false;
}

} // namespace

TEST(StringTable, HasEveryKeyOnceWithTheKindsOfTheCatalogue)
{
    // The catalogue's 345 keys (317 with three texts; the print options' and the print dialog's eleven
    // messages were missing from the first table) and keys of our own: the message for a data file of
    // a type the import cannot open, the refusal of a damaged job, the fixed-length template's
    // confirmation, which the catalogue left in English, the two unit names the preferences dialog
    // shows for inches and centimetres, the scale dialog's size limits, and the indicia's messages for a
    // forms database or picture that is missing or cannot be read, and the printer that is not
    // installed, named with the one printing instead.
    // The refusal of a data file that cannot be read (with its two reasons of our own) is ours too, and
    // so are the text box window's note that it inserts while the template is shown, the message
    // naming the design's fields that the data opened lack, and the print dialog's refusal of a number
    // of copies that is not a whole number of 1 or more.
    const ResKey added[] = {ResKey::frmMorvelant_openDB_UnknownFileType, ResKey::frmMorvelant_openDB_Unreadable,
                            ResKey::frmMorvelant_openDB_Empty, ResKey::frmMorvelant_openDB_NotAFile,
                            ResKey::frmMorvelant_openDB_FieldsWithoutColumn,
                            ResKey::JobFileDamaged,
                            ResKey::JobFileBadValue, ResKey::JobFileLine, ResKey::TemplateSaved,
                            ResKey::frmPreferences_ShowUnitsVBinches, ResKey::frmPreferences_ShowUnitsVBcentimeters,
                            ResKey::FRMSCALEGRAPHIC_LIMITS, ResKey::IndiciaFormsMissing,
                            ResKey::IndiciaFormsUnreadable, ResKey::IndiciaFormsNoPicture,
                            ResKey::IndiciaPictureMissing, ResKey::PrinterNotInstalled,
                            ResKey::FRMTEXTBOX_RECORDSHOWN, ResKey::FRMSHOWPRINTER_CMDOK_CLICK_COPIES};
    // 345 catalogue keys and the 19 in the list make 364. The kinds must give the same sum: 317 +
    // 19 = 336 with three texts, then 11, 14 and 3. ASSERT stops here because the counts by kind
    // mean little when the total is off.
    ASSERT_EQ(clsResources::keyCount(), 345 + int(std::size(added)));
    // Indexing a map creates a missing entry as 0, so a kind without keys compares as 0 below.
    std::map<clsResources::Kind, int> kinds;
    for (int i = 0; i < clsResources::keyCount(); ++i)
        ++kinds[clsResources::kind(keyAt(i))];
    for (ResKey key : added)
        EXPECT_EQ(clsResources::kind(key), clsResources::Kind::Three) << clsResources::keyName(key);
    EXPECT_EQ(kinds[clsResources::Kind::Three], 317 + int(std::size(added)));
    EXPECT_EQ(kinds[clsResources::Kind::FrenchEnglishOnly], 11);
    EXPECT_EQ(kinds[clsResources::Kind::SharedFrenchEnglish], 14);
    EXPECT_EQ(kinds[clsResources::Kind::Constant], 3);
}

// Going from key to name and back also proves that names are unique: of two keys with the same
// name, keyFromName could return only one, and the other would fail.
TEST(StringTable, KeyNamesRoundTripAndAreCaseSensitive)
{
    for (int i = 0; i < clsResources::keyCount(); ++i) {
        const char* name = clsResources::keyName(keyAt(i));
        // Has to stop the test, since the name is turned into a QString next.
        ASSERT_NE(name, nullptr);
        const auto back = clsResources::keyFromName(QString::fromLatin1(name));
        ASSERT_TRUE(back.has_value()) << name;
        EXPECT_EQ(*back, keyAt(i)) << name;
    }
    EXPECT_STREQ(clsResources::keyName(ResKey::frmSearch_cmdSearch_caption), "frmSearch_cmdSearch_caption");
    EXPECT_EQ(clsResources::keyFromName(QStringLiteral("FRMSEARCH_CAPTION")), ResKey::FRMSEARCH_CAPTION);
    // The table holds names in different casing styles, such as cmdOK and FRMSEARCH_CAPTION, and
    // only the exact spelling finds a key. Blanks are not trimmed either, as the "cmdOK " line
    // shows.
    EXPECT_FALSE(clsResources::keyFromName(QStringLiteral("frmsearch_caption")).has_value());
    EXPECT_FALSE(clsResources::keyFromName(QStringLiteral("CMDOK")).has_value());
    EXPECT_FALSE(clsResources::keyFromName(QStringLiteral("cmdOK ")).has_value());
    EXPECT_FALSE(clsResources::keyFromName(QString()).has_value());
    // A lookup that stopped at the first NUL would take this text for cmdOK.
    EXPECT_FALSE(clsResources::keyFromName(QStringLiteral("cmdOK") + QChar(0) + QStringLiteral("x")).has_value());
}

struct LanguageCase {
    ResKey key;
    qint16 language;
    const char16_t* expected;
};

class LanguageSelection : public ::testing::TestWithParam<LanguageCase> {};

TEST_P(LanguageSelection, GivesTheTextOfTheRowsKind)
{
    const LanguageCase& c = GetParam();
    // The comparison is exact, trailing blanks included. gtest numbers the cases, so the message
    // adds the key and language that failed.
    EXPECT_EQ(textIn(c.key, c.language), QString::fromUtf16(c.expected))
        << clsResources::keyName(c.key) << " language " << c.language;
}

// Picks rows of each kind with fewer than three texts, plus cases that are easy to break: the
// blank after the German "zwischen 1 und ", and codes such as 3 and -1 that must read as English.
// A language code is thus not an index into the texts.
INSTANTIATE_TEST_SUITE_P(
    StringTable, LanguageSelection,
    ::testing::Values(
        // French-and-English rows: German reads English.
        LanguageCase{ResKey::FONTFRAMECAPTION, 2, u"Font"},
        LanguageCase{ResKey::FONTFRAMECAPTION, 1, u"Police"},
        LanguageCase{ResKey::Addressed_Admail, 2, u"Addressed Admail"},
        LanguageCase{ResKey::Addressed_Admail, 1, u"M\u00E9diaposte avec adresse"},
        // One text shared by French and English.
        LanguageCase{ResKey::FRMROTATETEXT_LABEL2, 0, u"Angle"},
        LanguageCase{ResKey::FRMROTATETEXT_LABEL2, 1, u"Angle"},
        LanguageCase{ResKey::FRMROTATETEXT_LABEL2, 2, u"Winkel"},
        LanguageCase{ResKey::FRMMORVELANT_CAPTION, 0, u"Morvelant"},
        LanguageCase{ResKey::FRMMORVELANT_CAPTION, 1, u"Morvelant"},
        LanguageCase{ResKey::FRMMORVELANT_CAPTION, 2, u"Rozura"},
        // Constant rows.
        LanguageCase{ResKey::cmdOK, 0, u"OK"}, LanguageCase{ResKey::cmdOK, 1, u"OK"},
        LanguageCase{ResKey::cmdOK, 2, u"OK"},
        LanguageCase{ResKey::FRMPERMIT_FRAM1_OPTSTANDARD, 0, u"Standard"},
        LanguageCase{ResKey::FRMPERMIT_FRAM1_OPTSTANDARD, 1, u"Standard"},
        LanguageCase{ResKey::FRMPERMIT_FRAM1_OPTSTANDARD, 2, u"Standard"},
        LanguageCase{ResKey::POSITIONFRAMECAPTION, 0, u"Position"},
        LanguageCase{ResKey::POSITIONFRAMECAPTION, 1, u"Position"},
        LanguageCase{ResKey::POSITIONFRAMECAPTION, 2, u"Position"},
        // Trailing blank in German only.
        LanguageCase{ResKey::FRMFIXEDLENGTH_CHECKVALIDENTRY_MSGBOX1, 0, u"Value entered must be between 1 and"},
        LanguageCase{ResKey::FRMFIXEDLENGTH_CHECKVALIDENTRY_MSGBOX1, 1, u"Valeur entr\u00E9e doit \u00EAtre entre 1 et"},
        LanguageCase{ResKey::FRMFIXEDLENGTH_CHECKVALIDENTRY_MSGBOX1, 2, u"Eingegebener Wert muss zwischen 1 und "},
        // Codes other than 1 and 2 select English.
        LanguageCase{ResKey::FRMSEARCH_CAPTION, 3, u"Search"},
        LanguageCase{ResKey::FRMSEARCH_CAPTION, -1, u"Search"},
        LanguageCase{ResKey::FRMROTATETEXT_LABEL2, 3, u"Angle"},
        LanguageCase{ResKey::FONTFRAMECAPTION, -1, u"Font"}));

TEST(StringTable, UnknownLanguageCodesGiveEnglishForEveryKey)
{
    for (int i = 0; i < clsResources::keyCount(); ++i) {
        // The check for an empty text matters because two empty answers would also compare as
        // equal.
        const QString english = textIn(keyAt(i), 0);
        EXPECT_FALSE(english.isEmpty()) << clsResources::keyName(keyAt(i));
        // The nearest codes outside 0 to 2 and both ends of the qint16 range, so negative and very
        // large codes take the English path too.
        for (qint16 language : {qint16(3), qint16(-1), qint16(32767), qint16(-32768)})
            EXPECT_EQ(textIn(keyAt(i), language), english) << clsResources::keyName(keyAt(i)) << " " << language;
    }
}

// Compares the texts of a key with each other rather than with quoted wording, so a newly added
// row is covered without a change here.
TEST(StringTable, EveryKeyFollowsTheRuleOfItsKind)
{
    for (int i = 0; i < clsResources::keyCount(); ++i) {
        const ResKey key = keyAt(i);
        const QString en = textIn(key, 0), fr = textIn(key, 1), de = textIn(key, 2);
        EXPECT_FALSE(fr.isEmpty() || de.isEmpty()) << clsResources::keyName(key);
        switch (clsResources::kind(key)) {
        case clsResources::Kind::FrenchEnglishOnly:
            EXPECT_EQ(de, en) << clsResources::keyName(key);
            // The unequal checks catch a row filed under the wrong kind: if French and English
            // were the same here, the row would belong under Constant, because German already
            // reads English.
            EXPECT_NE(fr, en) << clsResources::keyName(key);
            break;
        case clsResources::Kind::SharedFrenchEnglish:
            EXPECT_EQ(fr, en) << clsResources::keyName(key);
            EXPECT_NE(de, en) << clsResources::keyName(key);
            break;
        case clsResources::Kind::Constant:
            EXPECT_EQ(fr, en) << clsResources::keyName(key);
            EXPECT_EQ(de, en) << clsResources::keyName(key);
            break;
        // Three separate texts may happen to agree in some languages, so only the check for empty
        // texts above applies.
        case clsResources::Kind::Three:
            break;
        }
    }
}

// The object is const and still changes its answers, because it keeps hold of the variable
// language and not of the value 0 it had at construction. The variable must therefore outlive the
// object.
TEST(StringTable, FollowsALanguageChangeBetweenReadsOfTheSameObject)
{
    qint16 language = 0;
    const clsResources resources(language);
    EXPECT_EQ(resources.FRMSEARCH_CAPTION(), QStringLiteral("Search"));
    language = 1;
    EXPECT_EQ(resources.FRMSEARCH_CAPTION(), QStringLiteral("Recherche"));
    language = 2;
    EXPECT_EQ(resources.FRMSEARCH_CAPTION(), QStringLiteral("Suchen"));

    // A second object over the same language answers the same.
    const clsResources again(language);
    EXPECT_EQ(again.FRMSEARCH_CAPTION(), resources.FRMSEARCH_CAPTION());
}

// QString shares its data until one side writes. Changing the returned text to "Xancel!" must
// detach it and leave the next caller's "Cancel" alone.
TEST(StringTable, ReturnedTextIsTheCallersOwn)
{
    qint16 language = 0;
    const clsResources resources(language);
    QString text = resources.cmdCancel();
    text[0] = QLatin1Char('X');
    text.append(QLatin1String("!"));
    EXPECT_EQ(resources.cmdCancel(), QStringLiteral("Cancel"));
}

// Checked in two ways: by the character list above, which works everywhere, and by Qt's own
// encoder where it has this code page.
TEST(StringTable, EveryTextEncodesInWindows1252)
{
    QStringEncoder encoder("windows-1252");
    for (int i = 0; i < clsResources::keyCount(); ++i) {
        for (qint16 language : {qint16(0), qint16(1), qint16(2)}) {
            const QString text = textIn(keyAt(i), language);
            for (QChar c : text)
                EXPECT_TRUE(representableInCp1252(c))
                    << clsResources::keyName(keyAt(i)) << " language " << language << " U+" << std::hex
                    << int(c.unicode());
            // Qt offers this code page only on some platforms and builds. Where it is missing the
            // encoder is invalid and the character check has to do.
            if (encoder.isValid()) {
                (void)encoder.encode(text);
                EXPECT_FALSE(encoder.hasError()) << clsResources::keyName(keyAt(i)) << " language " << language;
                // Clears a recorded error, so that one bad text does not make the following ones
                // fail as well.
                encoder.resetState();
            }
        }
    }
}

TEST(StringTable, SpotCheckInAllThreeLanguages)
{
    struct Row {
        // A pointer to the named accessor, so these rows test the member functions that callers
        // use, not text() with a key.
        QString (clsResources::*accessor)() const;
        const char16_t* en;
        const char16_t* fr;
        const char16_t* de;
    };
    // Quoted exactly as stored, with the two blanks after "Drucker" and the double blank in "nom
    // est". Tidying a text here or in the table makes the row fail.
    const Row rows[] = {
        {&clsResources::cmdCancel, u"Cancel", u"Annuler", u"Abbrechen"},
        {&clsResources::FRMSELECTTEXTFORMAT_LABEL2, u"Preview", u"Aper\u00E7u", u"Vorschau"},
        {&clsResources::FIELDNAMES_PASSHANDLER_MSGBOX, u"No import file selected.",
         u"Fichier d'import n'\u00E9tait pas s\u00E9lectionn\u00E9.", u"Keine Datei zum importieren ausgew\u00E4hlt"},
        {&clsResources::FRMFIXEDLENGTH_CHECKVALIDENTRY_MSGBOX1, u"Value entered must be between 1 and",
         u"Valeur entr\u00E9e doit \u00EAtre entre 1 et", u"Eingegebener Wert muss zwischen 1 und "},
        {&clsResources::FRMROTATETEXT_CMDOK_CLICK_MSGBOX, u"Angle must be between 0 and 360 degrees",
         u"Angle doit \u00EAtre entre 0 et 360 degr\u00E9s", u"Winkel muss zwischen 0 und 360 \u00B0 liegen"},
        {&clsResources::FRMSHOWPRINTER_FRAME1_CAPTION, u"Printer", u"Imprimante", u"Drucker  "},
        {&clsResources::WindowOuputAddItemCase12007,
         u"The domain name could not be resolved.  Please be sure the name has been entered correctly",
         u"On ne peut pas r\u00E9soudre le nom de domaine.  SVP v\u00E9rifier que le nom  est correct",
         u"Die Domaine ist nicht klar. Bitte ueberpruefen Sie den Namen auf seine Richtigkeit."},
        {&clsResources::frmSearch_cmdSearch_msgbox, u"Record not found", u"\u00C9tiquette est introuvable",
         u"Datei nicht gefunden"},
        // Texts that the windows' own descriptions quote in all three languages.
        {&clsResources::FrmGoto_Title, u"Goto Record", u"Disque Goto", u"Goto Aufzeichnung"},
        {&clsResources::frmAbout_Label2, u"Compile Date:", u"Date de compilation:", u"Datum erstellen:"},
        {&clsResources::FRMJUSTIFICATION_CAPTION, u"Set Justification", u"Alignement", u"Ausrichtung eingeben"},
        {&clsResources::OPTCASE0, u"Leave case as entered", u"Conserver la Casse",
         u"Verlassen des Vorganges wie eingegeben"},
        {&clsResources::FRMFIXEDTEXT_CAPTION, u"Add Fixed Text", u"Ajouter Texte Fixe",
         u"Hinzufuegen eines festen Textes"},
        {&clsResources::FRMVARIABLEDATA_CAPTION, u"Variable Data", u"Donn\u00E9es Variables", u"Variable Daten"},
        {&clsResources::FRMPREFERENCES_FRAMEDISPLAY_CHKSHOWGRID, u"Show Grid", u"Afficher la grille",
         u"Raster anzeigen"},
        {&clsResources::MODPRINTERDEFS_READDEFFILE_MSGBOX2, u"Unrecognized head type, defaulting to Moving Head",
         u"Type de t\u00EAte inconnu, Moving Head utilis\u00E9 par d\u00E9faut",
         u"Unbekannter Kopftyp, Moving Head wird verwendet"},
        // The German casing captions are corrected on purpose; the French ones stay as quoted.
        {&clsResources::frmCasing_Caption, u"Casing", u"Changer la Casse", u"Gross-/Kleinschreibung"},
        {&clsResources::OPTCASE1, u"Upper case data", u"Tout en Majuscule", u"Daten in Grossbuchstaben"},
    };
    qint16 language = 0;
    // One object serves all rows; only the variable changes between reads.
    const clsResources resources(language);
    for (const Row& row : rows) {
        language = 0;
        // The outer parentheses are needed because a call binds more tightly than the .* operator.
        EXPECT_EQ((resources.*row.accessor)(), QString::fromUtf16(row.en));
        language = 1;
        EXPECT_EQ((resources.*row.accessor)(), QString::fromUtf16(row.fr));
        language = 2;
        EXPECT_EQ((resources.*row.accessor)(), QString::fromUtf16(row.de));
    }
}

TEST(StringTable, AValueNamingNoKeyGivesNothing)
{
    // Valid values end at keyCount() - 1, so this is the first one past the table, and -1 below
    // lies just before it. Both must give an empty text, and a key without a name gives nullptr,
    // so callers have to check before using the name.
    const ResKey bogus = keyAt(clsResources::keyCount());
    EXPECT_TRUE(textIn(bogus, 0).isEmpty());
    EXPECT_EQ(clsResources::keyName(bogus), nullptr);
    EXPECT_TRUE(textIn(keyAt(-1), 2).isEmpty());
}
