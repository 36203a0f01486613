#include "app/guimessages.h"
#include "foundation/messages.h"

#include <QApplication>
#include <QLabel>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    arvel::GuiMessages messages;
    arvel::SetMessages(&messages);
    arvel::SetApplicationTitle(QStringLiteral("Arvel"));
    QLabel window(QStringLiteral("Arvel"));
    window.setWindowTitle(arvel::ApplicationTitle());
    window.resize(400, 200);
    window.show();
    return app.exec();
}
