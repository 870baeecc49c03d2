#ifndef PANELPLACEHOLDER_H
#define PANELPLACEHOLDER_H

#include "db/TuvoProps.h"

#include <QAction>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

class ReglementDB;
class WertungListeDB;

/**
 * PLACEHOLDER until the training panel is built: holds the panel's place in
 * the main window and stores the key-map choice as the panel does. It shows
 * no sheets, judgements or buttons. Goes when the panel comes.
 */
class PanelPlaceholder : public QWidget
{
    Q_OBJECT
public:
    PanelPlaceholder(QWidget *parent, WertungListeDB *, ReglementDB *) : QWidget(parent)
    {
        setObjectName(QStringLiteral("trainingPanel"));
        auto *layout = new QVBoxLayout(this);
        auto *label = new QLabel(QStringLiteral("(training panel not built yet)"), this);
        label->setAlignment(Qt::AlignCenter);
        layout->addWidget(label);
        // About the room the panel takes, so the window opens at its size.
        setMinimumSize(860, 560);
    }

public slots:
    void setKeymap(QAction *action)
    {
        if (action)
            TuvoProps::instance()->setInt(TuvoProps::WertungKeyMap, action->data().toInt());
    }
};

#endif
