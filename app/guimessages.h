#pragma once

#include "foundation/messages.h"

namespace arvel {

// The core's messages as modal message boxes owned by the window doing the
// work: error icon with OK, question icon with Yes and No, information icon
// with OK. The normal cursor is shown while a box is up.
class GuiMessages : public MessageSink
{
public:
    void error(QObject* owner, const QString& caption, const QString& text) override;
    bool question(QObject* owner, const QString& caption, const QString& text) override;
    void information(QObject* owner, const QString& caption, const QString& text) override;
};

}  // namespace arvel
