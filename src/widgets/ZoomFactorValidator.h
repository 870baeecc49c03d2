#ifndef ZOOMFACTORVALIDATOR_H
#define ZOOMFACTORVALIDATOR_H

#include <QDoubleValidator>

/**
 * Checks the zoom factor typed into the print preview's zoom box: a number
 * in the range, with or without a "%" at its end. While typing, a fifth digit
 * before the decimal point is refused. A finished text outside the range is
 * brought to its nearest end, so the box applies it when the user presses
 * Return or leaves the box.
 */
class ZoomFactorValidator : public QDoubleValidator
{
public:
    ZoomFactorValidator(double bottom, double top, int decimals, QObject *parent);

    State validate(QString &input, int &position) const override;
    void fixup(QString &input) const override;
};

#endif
