/*
 * Validates and repairs a zoom factor that may end in a percent sign. Both validate and fixup take
 * the sign off, let QDoubleValidator's rules and range work on the bare number, and put the sign
 * back.
 */
#include "widgets/ZoomFactorValidator.h"

#include <QLocale>

#include <cmath>

namespace {

const QLatin1Char percent('%');

} // namespace

ZoomFactorValidator::ZoomFactorValidator(double bottom, double top, int decimals, QObject *parent)
    : QDoubleValidator(bottom, top, decimals, parent)
{ }

QValidator::State ZoomFactorValidator::validate(QString &input, int &position) const
{
    QString text = input;
    const bool hadPercent = text.endsWith(percent);
    if (hadPercent)
        text.chop(1);
    // Checked without the percent sign, which a double validator does not accept.
    const State state = QDoubleValidator::validate(text, position);
    if (hadPercent)
        text += percent;
    if (state != Intermediate)
        return state;

    // More than four digits before the decimal point can never come into range.
    const int point = text.indexOf(QLocale::system().decimalPoint());
    // With "." as the point, "12345" and "12345.5" are Invalid, while "1234.5" stays Intermediate.
    if ((point < 0 && text.size() > 4) || point > 4)
        return Invalid;
    return Intermediate;
}

void ZoomFactorValidator::fixup(QString &input) const
{
    QString text = input;
    const bool hadPercent = text.endsWith(percent);
    if (hadPercent)
        text.chop(1);
    QLocale locale = this->locale();
    bool ok = false;
    const double value = locale.toDouble(text.trimmed(), &ok);
    // Text that is not a number is left as typed.
    if (!ok)
        return;
    const double bounded = qBound(bottom(), value, top());
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    const double whole = std::round(bounded);
    // Example: with range 10 to 400 and two decimals, "500%" becomes "400%", and "12,5" in a
    // German locale becomes "12,50".
    input = bounded == whole ? locale.toString(qlonglong(whole)) : locale.toString(bounded, 'f', decimals());
    if (hadPercent)
        input += percent;
}
