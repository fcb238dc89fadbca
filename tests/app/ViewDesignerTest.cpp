// The view editor and the calculated-field editor: a view built through the
// controls, OK refused for a bad expression, calculated fields checked, and a
// report list showing the resulting user-defined view.
//
// With TALLYVOX_SHOTS=DIR the dialogs and the report are saved there as PNG.

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QtTest>

#include "app/widgets/ReportView.h"
#include "app/widgets/ViewDesigner.h"
#include "core/engine/AuditRecord.h"
#include "core/report/UserViews.h"

using namespace tvx::app;

namespace {

constexpr int32_t kDay = 1710460800; // 2024-03-15 00:00 UTC

tvx::TAuditRecord Record(uint16_t type, int32_t realTime, const char* cart, uint16_t status, int32_t logTime)
{
    tvx::TAuditRecord r = tvx::MakeEmptyAuditRecord();
    r.TxnType = type;
    r.RealTime = realTime;
    r.LogTime = logTime;
    r.Status = status;
    r.Ch = 1;
    tvx::SetFieldText(r.CartNo, cart);
    tvx::SetFieldText(r.Description, std::string("Spot ") + cart);
    return r;
}

// Five played carts, two of them late, one cancelled.
void Fill(tvx::TReportModel& model)
{
    model.pFillReportView({Record(tvx::ttPlayCart, kDay + 9 * 3600, "1001", tvx::stOk, kDay + 9 * 3600),
                           Record(tvx::ttPlayCart, kDay + 9 * 3600 + 95, "1002", tvx::stOk, kDay + 9 * 3600),
                           Record(tvx::ttPlayCart, kDay + 10 * 3600 + 40, "2001", 3, kDay + 10 * 3600),
                           Record(tvx::ttPlayCart, kDay + 11 * 3600 + 5, "1003", tvx::stOk, kDay + 11 * 3600),
                           Record(tvx::ttPlayCart, kDay + 12 * 3600, "3001", tvx::stOk, kDay + 12 * 3600)},
                          tvx::TDstState{});
}

template <class T>
T* Child(QWidget* parent, const char* name)
{
    T* child = parent->findChild<T*>(QLatin1String(name));
    if (child == nullptr)
        qFatal("no child %s", name);
    return child;
}

void SelectItem(QListWidget* list, const QString& startsWith)
{
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->text().startsWith(startsWith)) {
            list->setCurrentRow(i);
            return;
        }
    }
    qFatal("no item %s", qPrintable(startsWith));
}

void ClickOk(QWidget* dialog)
{
    Child<QDialogButtonBox>(dialog, "btnBox")->button(QDialogButtonBox::Ok)->click();
}

void Shot(QWidget* widget, const char* name)
{
    const QString dir = qEnvironmentVariable("TALLYVOX_SHOTS");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    widget->grab().save(dir + QLatin1Char('/') + QLatin1String(name));
}

} // namespace

class ViewDesignerTest : public QObject {
    Q_OBJECT

private slots:
    void controlsBuildTheViewAndTheReportShowsIt()
    {
        tvx::TReportModel model;
        Fill(model);
        std::string message;
        QVERIFY(model.SetCalcFields({{"Late", "Late (s)", "round((RealTime - LogTime) * 86400)"}}, message));

        TViewDesigner dlg(model, tvx::NewUserView(model, "New view"));
        dlg.show();
        QCOMPARE(Child<QLineEdit>(&dlg, "edtViewTitle")->text(), QStringLiteral("New view"));
        Child<QLineEdit>(&dlg, "edtViewTitle")->setText(QStringLiteral("Late spots"));

        auto* shown = Child<QListWidget>(&dlg, "lstViewFields");
        auto* available = Child<QListWidget>(&dlg, "lstAvailableFields");
        QCOMPARE(shown->count(), 12);
        // Drop Agency, bring CartNo to the front, add Late after it.
        SelectItem(shown, QStringLiteral("Agency"));
        Child<QPushButton>(&dlg, "btnRemoveField")->click();
        QVERIFY(available->findItems(QStringLiteral("Agency"), Qt::MatchExactly).size() == 1);
        SelectItem(shown, QStringLiteral("CartNo"));
        for (int i = 0; i < 5; ++i)
            Child<QPushButton>(&dlg, "btnFieldUp")->click();
        QCOMPARE(shown->currentRow(), 0);
        QVERIFY(!Child<QPushButton>(&dlg, "btnFieldUp")->isEnabled());
        SelectItem(available, QStringLiteral("Late (s) (Late)"));
        Child<QPushButton>(&dlg, "btnAddField")->click();
        QCOMPARE(shown->item(1)->text(), QStringLiteral("Late (s) (Late)"));
        Child<QSpinBox>(&dlg, "spnScreenWidth")->setValue(70);

        auto* group = Child<QComboBox>(&dlg, "cboGroupField");
        group->setCurrentIndex(group->findText(QStringLiteral("Status")));
        Child<QCheckBox>(&dlg, "chkGroupCounts")->setChecked(true);
        auto* sort = Child<QComboBox>(&dlg, "cboSortField");
        sort->setCurrentIndex(sort->findText(QStringLiteral("Late (s) (Late)")));
        Child<QCheckBox>(&dlg, "chkSortDescending")->setChecked(true);
        Child<QPlainTextEdit>(&dlg, "edtFilterExpression")->setPlainText(QStringLiteral("Late > 0"));
        QVERIFY(Child<QRadioButton>(&dlg, "rbExpression")->isChecked());
        Shot(&dlg, "view-editor.png");

        ClickOk(&dlg);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        const tvx::TReportViewDef& view = dlg.view();
        QCOMPARE(view.Title, std::string("Late spots"));
        QCOMPARE(view.Fields.size(), std::size_t{12});
        QCOMPARE(view.Fields[0].Field, tvx::rfCartNo);
        QCOMPARE(view.Fields[1].Field, tvx::CalcFieldId(0));
        QCOMPARE(view.Fields[1].ScreenWidth, 70);
        QVERIFY(view.GroupField == tvx::rfStatus);
        QVERIFY(view.ShowGroupCounts);
        QCOMPARE(view.SortField, tvx::CalcFieldId(0));
        QVERIFY(view.SortDescending);
        QCOMPARE(view.FilterExpression, std::string("Late > 0"));

        // The report list shows the view: calculated column, groups by status.
        QVERIFY(model.AddView(view, message));
        TOvcDataReportView list;
        list.setReport(&model);
        QVERIFY(list.setActiveView(view.Name));
        list.resize(900, 300);
        list.show();
        TReportItemModel* items = list.itemModel();
        QCOMPARE(items->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Late (s)"));
        QCOMPARE(items->groupCount(), 2);
        QCOMPARE(items->groupCaption(0), QStringLiteral("Status: CANCELED (1)"));
        QCOMPARE(items->groupCaption(1), QStringLiteral("Status: ok (2)"));
        const QModelIndex firstOk = items->index(0, 1, items->groupIndex(1));
        QCOMPARE(items->data(firstOk).toString(), QStringLiteral("95"));
        QCOMPARE(items->data(firstOk, rrSortKey).toDouble(), 95.0); // a number, not a text
        QCOMPARE(QString::fromStdString(model.SortCaption()), QStringLiteral("Late (s) (Descending)"));
        Shot(&list, "report-in-user-view.png");
    }

    void okIsRefusedWhileTheExpressionIsWrong()
    {
        tvx::TReportModel model;
        Fill(model);
        TViewDesigner dlg(model, tvx::NewUserView(model, "Broken"));
        dlg.show();
        auto* expression = Child<QPlainTextEdit>(&dlg, "edtFilterExpression");
        expression->setPlainText(QStringLiteral("Stauts = 'ok'"));
        ClickOk(&dlg);
        QVERIFY(dlg.isVisible());
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QCOMPARE(dlg.errorText(), QStringLiteral("Error in the expression: no such column: Stauts (at character 1)"));
        Shot(&dlg, "view-editor-error.png");

        expression->setPlainText(QStringLiteral("Status = 'ok'"));
        QVERIFY(dlg.errorText().isEmpty());
        Child<QPushButton>(&dlg, "btnCheckExpression")->click();
        QCOMPARE(dlg.errorText(), QStringLiteral("The expression is correct."));
        // An empty title is refused too.
        Child<QLineEdit>(&dlg, "edtViewTitle")->clear();
        ClickOk(&dlg);
        QCOMPARE(dlg.errorText(), QStringLiteral("A view needs a title."));
        Child<QLineEdit>(&dlg, "edtViewTitle")->setText(QStringLiteral("Fixed"));
        ClickOk(&dlg);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(dlg.view().FilterExpression, std::string("Status = 'ok'"));
    }

    void calculatedFieldsAreCheckedBeforeOk()
    {
        tvx::TReportModel model;
        Fill(model);
        TCalcFieldsDialog dlg(model);
        dlg.show();
        QCOMPARE(Child<QListWidget>(&dlg, "lstCalcFields")->count(), 0);
        QVERIFY(!Child<QLineEdit>(&dlg, "edtCalcName")->isEnabled());
        Child<QPushButton>(&dlg, "btnNewCalc")->click();
        auto* name = Child<QLineEdit>(&dlg, "edtCalcName");
        QCOMPARE(name->text(), QStringLiteral("Calc1"));
        name->selectAll();
        QTest::keyClicks(name, QStringLiteral("Late"));
        QTest::keyClicks(Child<QLineEdit>(&dlg, "edtCalcCaption"), QStringLiteral("Late (s)"));
        auto* expression = Child<QPlainTextEdit>(&dlg, "edtCalcExpression");
        expression->setPlainText(QStringLiteral("(RealTime - LogTime) *"));
        QCOMPARE(Child<QListWidget>(&dlg, "lstCalcFields")->item(0)->text(), QStringLiteral("Late"));
        ClickOk(&dlg);
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QVERIFY(dlg.errorText().startsWith(QStringLiteral("Error in the expression: ")));
        Shot(&dlg, "calculated-fields-error.png");

        expression->setPlainText(QStringLiteral("round((RealTime - LogTime) * 86400)"));
        // A second field named like a report field is refused.
        Child<QPushButton>(&dlg, "btnNewCalc")->click();
        name->selectAll();
        QTest::keyClicks(name, QStringLiteral("CartNo"));
        Child<QPlainTextEdit>(&dlg, "edtCalcExpression")->setPlainText(QStringLiteral("1"));
        ClickOk(&dlg);
        QCOMPARE(dlg.errorText(), QStringLiteral("\"CartNo\" is the name of a report field."));
        Child<QPushButton>(&dlg, "btnDeleteCalc")->click();
        ClickOk(&dlg);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(dlg.fields().size(), std::size_t{1});
        QCOMPARE(dlg.fields()[0].Caption, std::string("Late (s)"));
        std::string message;
        QVERIFY(model.SetCalcFields(dlg.fields(), message));
    }
};

QTEST_MAIN(ViewDesignerTest)
#include "ViewDesignerTest.moc"
