#include "document/BarcodeText.h"

#include "document/FieldText.h"
#include "document/modDocument.h"

bool InTemplateView(const AppState& state)
{
    if (state.DocumentState.TemplateMode) return true;
    return state.designWindow && state.designWindow->txtRecNum() == QLatin1String("Template");
}

QString MergeBarcodeText(const AppState& state, int i)
{
    design::CheckIndex(i, design::BarcodeCount);
    QString result;
    for (const QString& column : design::FieldMarkerColumns(state.Barcodes[i].TEXT)) {
        const engine::Recordset* rs = state.MergeRecordset.get();
        if (!rs) throw VbError(VbErr::ObjectNotSet, QStringLiteral("Object variable or With block variable not set"));
        // Bars made from part of the value would send the piece to a wrong address: a column the data
        // lack leaves the barcode without bars, as one that was never set up.
        if (!design::HasColumn(*rs, column)) return {};
        result += design::MergeFieldText(*rs, column); // Null adds nothing
    }
    return result;
}

QString GetIMBarcodeText(const AppState& state, int i, bool printing)
{
    design::CheckIndex(i, design::BarcodeCount);
    if (!printing && InTemplateView(state)) return QStringLiteral(" ");
    return MergeBarcodeText(state, i);
}

QString GetBarcodeText(const AppState& state, int i, bool printing)
{
    design::CheckIndex(i, design::BarcodeCount);
    if (!printing && InTemplateView(state)) return QStringLiteral(" ");
    QString text = MergeBarcodeText(state, i);
    if (!text.isEmpty() && state.Barcodes[i].CALCHECKDIGIT) text += CalcCheckDigit(text);
    QString digits;
    for (QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits += c;
    // Only a ZIP+4 with check digit (10) or a delivery-point code with check digit (12) makes a barcode.
    if (digits.size() == 10 || digits.size() == 12) return QLatin1Char('!') + digits + QLatin1Char('|');
    return {};
}

QString CalcCheckDigit(const QString& text)
{
    int sum = 0;
    for (QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) sum += c.unicode() - '0';
    const int digit = 10 - sum % 10;
    return QString::number(digit == 10 ? 0 : digit);
}

const QStringList& BarcodeFontFaces()
{
    static const QStringList faces = {
        QStringLiteral("StrovixUSPSsm"),   QStringLiteral("StrovixUSPSmed"),   QStringLiteral("StrovixUSPSlg"),
        QStringLiteral("StrovixPlanetsm"), QStringLiteral("StrovixPlanetmed"), QStringLiteral("StrovixPlanetlg"),
        QStringLiteral("USPSIMBStandard")};
    return faces;
}

bool IsBarcodeFace(const QString& family)
{
    return BarcodeFontFaces().contains(family, Qt::CaseInsensitive);
}
