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

// Fields not set here keep the values of the empty record. The cart number also makes the
// description, so "1001" gives "Spot 1001".
tvx::AuditRecord record(uint16_t type, int32_t realTime, const char* cart, uint16_t status, int32_t logTime)
{
    tvx::AuditRecord r = tvx::makeEmptyAuditRecord();
    r.TransactionType = type;
    r.RealTime = realTime;
    r.LogTime = logTime;
    r.Status = status;
    r.Ch = 1;
    tvx::setFieldText(r.CartNo, cart);
    tvx::setFieldText(r.Description, std::string("Spot ") + cart);
    return r;
}

// Five played carts, two of them late, one cancelled.
void fill(tvx::ReportModel& model)
{
    // RealTime minus LogTime is 0, 95, 40, 5 and 0 seconds, in this order. A filter for more than
    // 0 therefore keeps three records: the one with status 3 and two with stOk.
    model.fillReportView({record(tvx::ttPlayCart, kDay + 9 * 3600, "1001", tvx::stOk, kDay + 9 * 3600),
                           record(tvx::ttPlayCart, kDay + 9 * 3600 + 95, "1002", tvx::stOk, kDay + 9 * 3600),
                           record(tvx::ttPlayCart, kDay + 10 * 3600 + 40, "2001", 3, kDay + 10 * 3600),
                           record(tvx::ttPlayCart, kDay + 11 * 3600 + 5, "1003", tvx::stOk, kDay + 11 * 3600),
                           record(tvx::ttPlayCart, kDay + 12 * 3600, "3001", tvx::stOk, kDay + 12 * 3600)},
                          tvx::DstState{});
}

// Ends the program when the child is missing, so callers can use the result without a null check.
template <class T>
T* child(QWidget* parent, const char* name)
{
    T* child = parent->findChild<T*>(QLatin1String(name));
    if (child == nullptr)
        qFatal("no child %s", name);
    return child;
}

// Makes the first line with this beginning the current one, as the buttons act on the current
// line. Case matters, and a missing line ends the program.
void selectItem(QListWidget* list, const QString& startsWith)
{
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->text().startsWith(startsWith)) {
            list->setCurrentRow(i);
            return;
        }
    }
    qFatal("no item %s", qPrintable(startsWith));
}

// Goes through the real OK button, so the checks behind it can refuse and leave the dialog open.
void clickOk(QWidget* dialog)
{
    child<QDialogButtonBox>(dialog, "btnBox")->button(QDialogButtonBox::Ok)->click();
}

// Does nothing unless the variable is set. The folder is created if needed, and a picture of the
// same name is overwritten.
void shot(QWidget* widget, const char* name)
{
    const QString dir = qEnvironmentVariable("TALLYVOX_SHOTS");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    widget->grab().save(dir + QLatin1Char('/') + QLatin1String(name));
}

} // namespace

// Each test fills its own report model, so calculated fields and views added in one are unknown to
// the others.
class ViewDesignerTest : public QObject {
    Q_OBJECT

private slots:
    // Follows a view all the way: edited in the dialog, read back as a definition, added to the
    // model and shown in a list. Each part depends on the one before.
    void controlsBuildTheViewAndTheReportShowsIt()
    {
        tvx::ReportModel model;
        fill(model);
        std::string message;
        // Must come before the dialog is created, which offers Late among its fields. Times in an
        // expression count in days, so the factor 86400 turns the difference into seconds, and
        // round() removes the fraction that division leaves.
        QVERIFY(model.setCalcFields({{"Late", "Late (s)", "round((RealTime - LogTime) * 86400)"}}, message));

        ViewDesigner dlg(model, tvx::newUserView(model, "New view"));
        dlg.show();
        QCOMPARE(child<QLineEdit>(&dlg, "edtViewTitle")->text(), QStringLiteral("New view"));
        child<QLineEdit>(&dlg, "edtViewTitle")->setText(QStringLiteral("Late spots"));

        auto* shown = child<QListWidget>(&dlg, "lstViewFields");
        auto* available = child<QListWidget>(&dlg, "lstAvailableFields");
        QCOMPARE(shown->count(), 12);
        // Drop Agency, bring CartNo to the front, add Late after it.
        selectItem(shown, QStringLiteral("Agency"));
        child<QPushButton>(&dlg, "btnRemoveField")->click();
        QVERIFY(available->findItems(QStringLiteral("Agency"), Qt::MatchExactly).size() == 1);
        selectItem(shown, QStringLiteral("CartNo"));
        // Five moves are enough to bring CartNo to the top, where the Up button must switch itself
        // off.
        for (int i = 0; i < 5; ++i)
            child<QPushButton>(&dlg, "btnFieldUp")->click();
        QCOMPARE(shown->currentRow(), 0);
        QVERIFY(!child<QPushButton>(&dlg, "btnFieldUp")->isEnabled());
        // A calculated field is listed as caption and then name in brackets. It is inserted after
        // the current line, so with CartNo at row 0 it lands at row 1.
        selectItem(available, QStringLiteral("Late (s) (Late)"));
        child<QPushButton>(&dlg, "btnAddField")->click();
        QCOMPARE(shown->item(1)->text(), QStringLiteral("Late (s) (Late)"));
        // The width belongs to the current field, which is the one just added; the definition read
        // below has 70 at position 1.
        child<QSpinBox>(&dlg, "spnScreenWidth")->setValue(70);

        auto* group = child<QComboBox>(&dlg, "cboGroupField");
        group->setCurrentIndex(group->findText(QStringLiteral("Status")));
        child<QCheckBox>(&dlg, "chkGroupCounts")->setChecked(true);
        auto* sort = child<QComboBox>(&dlg, "cboSortField");
        sort->setCurrentIndex(sort->findText(QStringLiteral("Late (s) (Late)")));
        child<QCheckBox>(&dlg, "chkSortDescending")->setChecked(true);
        // Entering an expression is enough: the matching radio button must be checked without a
        // click from the test.
        child<QPlainTextEdit>(&dlg, "edtFilterExpression")->setPlainText(QStringLiteral("Late > 0"));
        QVERIFY(child<QRadioButton>(&dlg, "rbExpression")->isChecked());
        shot(&dlg, "view-editor.png");

        clickOk(&dlg);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        const tvx::ReportViewDef& view = dlg.view();
        QCOMPARE(view.Title, std::string("Late spots"));
        // Twelve again, since one field was removed and one added.
        QCOMPARE(view.Fields.size(), std::size_t{12});
        QCOMPARE(view.Fields[0].Field, tvx::rfCartNo);
        QCOMPARE(view.Fields[1].Field, tvx::calcFieldId(0));
        QCOMPARE(view.Fields[1].ScreenWidth, 70);
        QVERIFY(view.GroupField == tvx::rfStatus);
        QVERIFY(view.ShowGroupCounts);
        QCOMPARE(view.SortField, tvx::calcFieldId(0));
        QVERIFY(view.SortDescending);
        QCOMPARE(view.FilterExpression, std::string("Late > 0"));

        // The report list shows the view: calculated column, groups by status.
        QVERIFY(model.addView(view, message));
        // The list holds a pointer to the model. The model is declared earlier in the test and so
        // is destroyed after the list.
        ReportView list;
        list.setReport(&model);
        QVERIFY(list.setActiveView(view.Name));
        list.resize(900, 300);
        list.show();
        ReportItemModel* items = list.itemModel();
        QCOMPARE(items->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Late (s)"));
        // The filter drops the two records that ran on time. What remains is one cancelled record,
        // 40 seconds late, and two with status ok, 95 and 5 seconds late.
        QCOMPARE(items->groupCount(), 2);
        QCOMPARE(items->groupCaption(0), QStringLiteral("Status: CANCELED (1)"));
        QCOMPARE(items->groupCaption(1), QStringLiteral("Status: ok (2)"));
        // Row 0 inside the second group. The sort is descending, so 95 comes before 5.
        const QModelIndex firstOk = items->index(0, 1, items->groupIndex(1));
        QCOMPARE(items->data(firstOk).toString(), QStringLiteral("95"));
        QCOMPARE(items->data(firstOk, rrSortKey).toDouble(), 95.0); // a number, not a text
        QCOMPARE(QString::fromStdString(model.sortCaption()), QStringLiteral("Late (s) (Descending)"));
        shot(&list, "report-in-user-view.png");
    }

    // One dialog goes through a bad expression, a corrected one, an empty title and at last an
    // accepted OK, which shows that a refusal does not block later attempts.
    void okIsRefusedWhileTheExpressionIsWrong()
    {
        tvx::ReportModel model;
        fill(model);
        ViewDesigner dlg(model, tvx::newUserView(model, "Broken"));
        dlg.show();
        auto* expression = child<QPlainTextEdit>(&dlg, "edtFilterExpression");
        expression->setPlainText(QStringLiteral("Stauts = 'ok'"));
        clickOk(&dlg);
        // Rejected is also the result a new QDialog starts with, so it is the visible window that
        // proves OK did not close it.
        QVERIFY(dlg.isVisible());
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QCOMPARE(dlg.errorText(), QStringLiteral("Error in the expression: no such column: Stauts (at character 1)"));
        shot(&dlg, "view-editor-error.png");

        // Changing the expression clears the old message at once. The Check button then uses the
        // same text for its good news, without closing the dialog.
        expression->setPlainText(QStringLiteral("Status = 'ok'"));
        QVERIFY(dlg.errorText().isEmpty());
        child<QPushButton>(&dlg, "btnCheckExpression")->click();
        QCOMPARE(dlg.errorText(), QStringLiteral("The expression is correct."));
        // An empty title is refused too.
        child<QLineEdit>(&dlg, "edtViewTitle")->clear();
        // The expression is correct by now, so only the title can be the reason for the refusal.
        clickOk(&dlg);
        QCOMPARE(dlg.errorText(), QStringLiteral("A view needs a title."));
        child<QLineEdit>(&dlg, "edtViewTitle")->setText(QStringLiteral("Fixed"));
        clickOk(&dlg);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(dlg.view().FilterExpression, std::string("Status = 'ok'"));
    }

    // The same name, caption and expression editors serve whichever field is current, so each step
    // depends on which one was created or deleted last.
    void calculatedFieldsAreCheckedBeforeOk()
    {
        tvx::ReportModel model;
        fill(model);
        CalcFieldsDialog dlg(model);
        dlg.show();
        // The model has no calculated fields yet, and without one there is nothing to name, so the
        // editor is disabled until New is clicked.
        QCOMPARE(child<QListWidget>(&dlg, "lstCalcFields")->count(), 0);
        QVERIFY(!child<QLineEdit>(&dlg, "edtCalcName")->isEnabled());
        child<QPushButton>(&dlg, "btnNewCalc")->click();
        auto* name = child<QLineEdit>(&dlg, "edtCalcName");
        QCOMPARE(name->text(), QStringLiteral("Calc1"));
        // Selecting the text first makes the typed name replace "Calc1" instead of being added to
        // it. Typing also reaches the dialog the way a user's input does, and the list line
        // follows it.
        name->selectAll();
        QTest::keyClicks(name, QStringLiteral("Late"));
        QTest::keyClicks(child<QLineEdit>(&dlg, "edtCalcCaption"), QStringLiteral("Late (s)"));
        auto* expression = child<QPlainTextEdit>(&dlg, "edtCalcExpression");
        // The expression stops after the operator, so it cannot be parsed and OK must be refused.
        expression->setPlainText(QStringLiteral("(RealTime - LogTime) *"));
        QCOMPARE(child<QListWidget>(&dlg, "lstCalcFields")->item(0)->text(), QStringLiteral("Late"));
        clickOk(&dlg);
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QVERIFY(dlg.errorText().startsWith(QStringLiteral("Error in the expression: ")));
        shot(&dlg, "calculated-fields-error.png");

        // Repairs the first field before New makes another one current; afterwards this editor
        // would change the second field.
        expression->setPlainText(QStringLiteral("round((RealTime - LogTime) * 86400)"));
        // A second field named like a report field is refused.
        child<QPushButton>(&dlg, "btnNewCalc")->click();
        name->selectAll();
        QTest::keyClicks(name, QStringLiteral("CartNo"));
        // A valid expression, so that the name clash is the only thing left to refuse.
        child<QPlainTextEdit>(&dlg, "edtCalcExpression")->setPlainText(QStringLiteral("1"));
        clickOk(&dlg);
        QCOMPARE(dlg.errorText(), QStringLiteral("\"CartNo\" is the name of a report field."));
        // Deletes the current field, which is the second one. Late remains alone and OK goes
        // through.
        child<QPushButton>(&dlg, "btnDeleteCalc")->click();
        clickOk(&dlg);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(dlg.fields().size(), std::size_t{1});
        QCOMPARE(dlg.fields()[0].Caption, std::string("Late (s)"));
        std::string message;
        // The model must accept what the dialog let through.
        QVERIFY(model.setCalcFields(dlg.fields(), message));
    }
};

QTEST_MAIN(ViewDesignerTest)
#include "ViewDesignerTest.moc"
