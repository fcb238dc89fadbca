#pragma once
// Scripted answers for the Data Views commands in program tests: the name
// asked for by "Create New Layout" and the view editor that follows.

#include <QApplication>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <functional>

#include "app/widgets/ViewDesigner.h"

namespace dataviews_script {

using tvx::app::ViewDesigner;

// Runs act on the next modal dialog of type T once it is up.
template <class T>
void whenModal(std::function<void(T*)> act)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            act(dialog);
        }
    });
    timer->start();
}

template <class T>
T* child(QObject* parent, const char* name)
{
    T* child = parent->findChild<T*>(QString::fromLatin1(name));
    if (child == nullptr)
        qFatal("no child %s", name);
    return child;
}

inline void answerInput(const QString& text)
{
    whenModal<QInputDialog>([text](QInputDialog* box) {
        box->setTextValue(text);
        box->accept();
    });
}

// Fills the view editor: title (when given) and filter expression (when given), then OK or Cancel.
inline void answerDesigner(const QString& title, const QString& expression, bool ok, QString* seenTitle = nullptr)
{
    whenModal<ViewDesigner>([=](ViewDesigner* dialog) {
        auto* edit = child<QLineEdit>(dialog, "edtViewTitle");
        if (seenTitle != nullptr)
            *seenTitle = edit->text();
        if (!title.isEmpty())
            edit->setText(title);
        if (!expression.isEmpty()) {
            child<QRadioButton>(dialog, "rbExpression")->setChecked(true);
            child<QPlainTextEdit>(dialog, "edtFilterExpression")->setPlainText(expression);
        }
        auto* box = child<QDialogButtonBox>(dialog, "btnBox");
        box->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
    });
}

} // namespace dataviews_script
