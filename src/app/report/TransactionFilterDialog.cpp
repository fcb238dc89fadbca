#include "app/report/TransactionFilterDialog.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "app/shell/HelpViewer.h"
#include "core/report/ReportPrintTexts.h"

namespace tvx::app {

namespace {

constexpr const char* kTransactionGroup = " Select Transaction Types to Include ";
constexpr const char* kTransactionHint = "Checked transaction types will be displayed";
constexpr const char* kTransactionCheckAll = "C&heck All";
constexpr const char* kTransactionUnCheckAll = "UnCh&eck All";
constexpr const char* kChnGroup = " Select Play Channels to Include ";
constexpr const char* kChnHint = "Checked channel numbers will be displayed";
constexpr const char* kChnCheckAll = "Check A&ll";
constexpr const char* kChnUnCheckAll = "&UnCheck All";
constexpr const char* kChannelLine = "Channel %1";
constexpr const char* kStatusGroup = " Select Status Codes to Include ";
constexpr const char* kStatusHint = "Checked status codes will be displayed";
constexpr const char* kStatusCheckAll = "Chec&k All";
constexpr const char* kStatusUnCheckAll = "UnCheck &All";
constexpr const char* kMaintGroup = " Template Maintenance Only ";
constexpr const char* kTemplateNameLabel = "Template Name";
constexpr const char* kTemplateNameHint = "Name of current template";
constexpr const char* kDataViewLabel = "Data View Name";
constexpr const char* kDataViewHint = "Selected data view";
constexpr const char* kCartFilterLabel = "Cart Filter Name";
constexpr const char* kCartFilterHint = "Selected cart filter";
constexpr const char* kOK = "&OK";
constexpr const char* kCancel = "&Cancel";
constexpr const char* kMenuCheckAll = "Check All";
constexpr const char* kMenuUnCheckAll = "UnCheck All";
constexpr const char* kMenuCheckSelected = "Check Selected Items";
constexpr const char* kMenuUnCheckSelected = "UnCheck Selected Items";

constexpr int kChannelCount = 8;
constexpr int kMaxTransactionCode = 31;     // highest member of a transaction-type set
constexpr int kMaxStatusCode = 39;  // highest member of a status set
constexpr int kButtonWidth = 75;
constexpr int kButtonGap = 25;
constexpr int kCancelOffset = 100;  // Cancel's left edge, from OK's

// Help topics.
constexpr int kHelpTransactionList = 16034;
constexpr int kHelpStatusList = 16035;
constexpr int kHelpChannelList = 16036;
constexpr int kHelpTemplateName = 16037;
constexpr int kHelpDataView = 16038;
constexpr int kHelpCartFilter = 16039;
constexpr int kHelpCheckAll = 16032;
constexpr int kHelpUnCheckAll = 16033;
constexpr int kHelpOK = 15037;
constexpr int kHelpCancel = 15036;

// Draws the check mark in the list's own colour and the text as usual.
class CheckMarkDelegate final : public QStyledItemDelegate {
public:
    CheckMarkDelegate(const QColor& mark, QObject* parent) : QStyledItemDelegate(parent), m_mark(mark) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        const QWidget* widget = opt.widget;
        QStyle* style = widget ? widget->style() : nullptr;
        if (!style) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const QString text = opt.text;
        QStyleOptionViewItem markOpt(opt);
        markOpt.text.clear();
        markOpt.palette.setColor(QPalette::Text, m_mark);
        style->drawControl(QStyle::CE_ItemViewItem, &markOpt, painter, widget);

        const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
        const QPalette::ColorRole role =
            (opt.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text;
        const QString shown = opt.fontMetrics.elidedText(text, Qt::ElideRight, textRect.width());
        style->drawItemText(painter, textRect, Qt::AlignLeft | Qt::AlignVCenter, opt.palette,
                            opt.state & QStyle::State_Enabled, shown, role);
    }

    // A line fills its column, so the text is cut only at the column's edge.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        if (const auto* view = qobject_cast<const QListView*>(option.widget); view && view->gridSize().isValid())
            size.setWidth(view->gridSize().width());
        return size;
    }

private:
    QColor m_mark;
};

// A check list laid out in a fixed number of columns.
class CheckList final : public QListWidget {
public:
    CheckList(int columns, const QColor& mark, QWidget* parent) : QListWidget(parent), m_columns(columns)
    {
        setSelectionMode(QAbstractItemView::ExtendedSelection);
        setFlow(QListView::LeftToRight);
        setWrapping(true);
        setResizeMode(QListView::Adjust);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setItemDelegate(new CheckMarkDelegate(mark, this));
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QListWidget::resizeEvent(event);
        const int rowHeight = fontMetrics().height() + 6;
        // Room is kept for a vertical scroll bar, which the view allows for when it wraps.
        const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
        const int width = maximumViewportSize().width() - scrollBar - 2;
        setGridSize(QSize(qMax(1, width / m_columns), rowHeight));
    }

private:
    int m_columns;
};

// The bottom strip: OK and Cancel centred side by side, the product label at the right.
class ButtonPanel final : public QWidget {
public:
    ButtonPanel(QPushButton* ok, QPushButton* cancel, QLabel* product, QWidget* parent)
        : QWidget(parent), m_ok(ok), m_cancel(cancel), m_product(product)
    {
        for (QWidget* w : {static_cast<QWidget*>(ok), static_cast<QWidget*>(cancel), static_cast<QWidget*>(product)})
            w->setParent(this);
        ok->setFixedWidth(kButtonWidth);
        cancel->setFixedWidth(kButtonWidth);
        setMinimumHeight(ok->sizeHint().height() + 12);
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        const int y = (height() - m_ok->height()) / 2;
        const int okLeft = (width() - m_ok->width() - m_cancel->width() - kButtonGap) / 2;
        m_ok->move(okLeft, y);
        m_cancel->move(okLeft + kCancelOffset, y);
        m_product->adjustSize();
        m_product->move(width() - m_product->width() - 8, (height() - m_product->height()) / 2);
    }

private:
    QPushButton* m_ok;
    QPushButton* m_cancel;
    QLabel* m_product;
};

QListWidgetItem* addLine(QListWidget* list, const QString& text, int code)
{
    auto* item = new QListWidgetItem(text, list);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setData(Qt::UserRole, code);
    item->setCheckState(Qt::Checked);
    return item;
}

// One line for each code 0 to lastCode, in alphabetical order of the names
// (letter case aside).
void addSortedLines(QListWidget* list, int lastCode, std::string (*name)(int))
{
    std::vector<std::pair<QString, int>> lines;
    for (int code = 0; code <= lastCode; ++code)
        lines.emplace_back(QString::fromStdString(name(code)), code);
    std::stable_sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) {
        return QString::compare(a.first, b.first, Qt::CaseInsensitive) < 0;
    });
    for (const auto& [text, code] : lines)
        addLine(list, text, code);
}

QPushButton* makeButton(const char* text, const char* name, int topic, QWidget* parent)
{
    auto* button = new QPushButton(QString::fromLatin1(text), parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    setHelpTopic(button, topic);
    return button;
}

// A group holding a check list and its two buttons under it.
QGroupBox* makeListGroup(const char* title, QListWidget* list, QPushButton* checkAll, QPushButton* unCheckAll,
                         QWidget* parent)
{
    auto* group = new QGroupBox(QString::fromLatin1(title), parent);
    auto* layout = new QVBoxLayout(group);
    layout->addWidget(list);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(checkAll);
    buttons->addWidget(unCheckAll);
    buttons->addStretch();
    layout->addLayout(buttons);
    return group;
}

template <typename Set>
Set checkedCodes(const QListWidget* list, int maxCode, int offset = 0)
{
    Set set;
    for (int i = 0; i < list->count(); ++i) {
        const QListWidgetItem* item = list->item(i);
        const int code = item->data(Qt::UserRole).toInt() + offset;
        if (item->checkState() == Qt::Checked && code >= 0 && code <= maxCode)
            set.include(static_cast<unsigned>(code));
    }
    return set;
}

template <typename Set>
void checkCodes(QListWidget* list, Set set, int maxCode)
{
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem* item = list->item(i);
        const int code = item->data(Qt::UserRole).toInt();
        const bool on = code >= 0 && code <= maxCode && set.contains(static_cast<unsigned>(code));
        item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
}

} // namespace

TransactionFilterDialog::TransactionFilterDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmTxnSelect"));
    setWindowTitle(QString::fromLatin1(kDefaultCaption));

    m_txnList = new CheckList(2, Qt::red, this);
    m_txnList->setObjectName(QStringLiteral("TransactionTypeList"));
    m_txnList->setToolTip(QString::fromLatin1(kTransactionHint));
    setHelpTopic(m_txnList, kHelpTransactionList);
    addSortedLines(m_txnList, kLastKnownTransactionType, &transactionTypeToStr);

    m_statusList = new CheckList(3, QColor(0, 0, 128), this);
    m_statusList->setObjectName(QStringLiteral("StatusTypeList"));
    m_statusList->setToolTip(QString::fromLatin1(kStatusHint));
    setHelpTopic(m_statusList, kHelpStatusList);
    addSortedLines(m_statusList, kLastKnownStatus, &statusToStr);

    m_channelList = new CheckList(2, QColor(0, 128, 0), this);
    m_channelList->setObjectName(QStringLiteral("ChannelList"));
    m_channelList->setToolTip(QString::fromLatin1(kChnHint));
    setHelpTopic(m_channelList, kHelpChannelList);
    for (int i = 0; i < kChannelCount; ++i)
        addLine(m_channelList, QString::fromLatin1(kChannelLine).arg(i + 1), i);

    makeListMenu(m_txnList, "puTxnTypes", true);
    makeListMenu(m_statusList, "puStatusTypes", true);
    makeListMenu(m_channelList, "puChannels", false);

    struct ButtonPair {
        QListWidget* list;
        const char* checkText;
        const char* checkName;
        const char* unCheckText;
        const char* unCheckName;
        QPushButton* check = nullptr;
        QPushButton* unCheck = nullptr;
    };
    ButtonPair pairs[] = {
        {m_txnList, kTransactionCheckAll, "btnTransactionCheckAll", kTransactionUnCheckAll, "btnTransactionUnCheckAll"},
        {m_channelList, kChnCheckAll, "btnChnCheckAll", kChnUnCheckAll, "btnChnUnCheckAll"},
        {m_statusList, kStatusCheckAll, "btnStsCheckAll", kStatusUnCheckAll, "btnStsUnCheckAll"},
    };
    for (ButtonPair& pair : pairs) {
        pair.check = makeButton(pair.checkText, pair.checkName, kHelpCheckAll, this);
        pair.unCheck = makeButton(pair.unCheckText, pair.unCheckName, kHelpUnCheckAll, this);
        QListWidget* list = pair.list;
        connect(pair.check, &QPushButton::clicked, this, [this, list] { setAllChecked(list, true); });
        connect(pair.unCheck, &QPushButton::clicked, this, [this, list] { setAllChecked(list, false); });
    }

    m_templateName = new QLineEdit(this);
    m_templateName->setObjectName(QStringLiteral("edtTemplateName"));
    m_templateName->setMaxLength(30);
    m_templateName->setToolTip(QString::fromLatin1(kTemplateNameHint));
    setHelpTopic(m_templateName, kHelpTemplateName);
    m_dataView = new QComboBox(this);
    m_dataView->setObjectName(QStringLiteral("cbxDataView"));
    m_dataView->setToolTip(QString::fromLatin1(kDataViewHint));
    setHelpTopic(m_dataView, kHelpDataView);
    m_cartFilter = new QComboBox(this);
    m_cartFilter->setObjectName(QStringLiteral("cbxCartFilter"));
    m_cartFilter->setToolTip(QString::fromLatin1(kCartFilterHint));
    setHelpTopic(m_cartFilter, kHelpCartFilter);

    auto* maintGroup = new QGroupBox(QString::fromLatin1(kMaintGroup), this);
    auto* maintLayout = new QGridLayout(maintGroup);
    maintLayout->addWidget(new QLabel(QString::fromLatin1(kTemplateNameLabel), maintGroup), 0, 0);
    maintLayout->addWidget(new QLabel(QString::fromLatin1(kDataViewLabel), maintGroup), 0, 1);
    maintLayout->addWidget(new QLabel(QString::fromLatin1(kCartFilterLabel), maintGroup), 0, 2);
    maintLayout->addWidget(m_templateName, 1, 0);
    maintLayout->addWidget(m_dataView, 1, 1);
    maintLayout->addWidget(m_cartFilter, 1, 2);

    auto* ok = makeButton(kOK, "btnOK", kHelpOK, this);
    ok->setDefault(true);
    auto* cancel = makeButton(kCancel, "btnCancel", kHelpCancel, this);
    auto* product = new QLabel(QString::fromLatin1(kProductName), this);
    product->setObjectName(QStringLiteral("lblProduct"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* grid = new QGridLayout;
    grid->addWidget(makeListGroup(kTransactionGroup, m_txnList, pairs[0].check, pairs[0].unCheck, this), 0, 0, 2, 1);
    grid->addWidget(makeListGroup(kChnGroup, m_channelList, pairs[1].check, pairs[1].unCheck, this), 0, 1);
    grid->addWidget(maintGroup, 1, 1);
    grid->addWidget(makeListGroup(kStatusGroup, m_statusList, pairs[2].check, pairs[2].unCheck, this), 2, 0, 1, 2);
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 2);
    grid->setRowStretch(2, 1);
    maintLayout->setColumnStretch(0, 1);
    auto* main = new QVBoxLayout(this);
    main->addLayout(grid, 1);
    main->addWidget(new ButtonPanel(ok, cancel, product, this));
    resize(720, 720);
}

QMenu* TransactionFilterDialog::makeListMenu(QListWidget* list, const char* menuName, bool limitSelectedItems)
{
    auto* menu = new QMenu(list);
    menu->setObjectName(QString::fromLatin1(menuName));
    auto add = [menu](const char* text, const char* name) {
        QAction* action = menu->addAction(QString::fromLatin1(text));
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };
    connect(add(kMenuCheckAll, "actCheckAll"), &QAction::triggered, this, [this, list] { setAllChecked(list, true); });
    connect(add(kMenuUnCheckAll, "actUnCheckAll"), &QAction::triggered, this,
            [this, list] { setAllChecked(list, false); });
    QAction* checkSelected = add(kMenuCheckSelected, "actCheckSelected");
    QAction* unCheckSelected = add(kMenuUnCheckSelected, "actUnCheckSelected");
    connect(checkSelected, &QAction::triggered, this, [this, list] { setSelectedChecked(list, true); });
    connect(unCheckSelected, &QAction::triggered, this, [this, list] { setSelectedChecked(list, false); });
    if (limitSelectedItems) {
        auto update = [list, checkSelected, unCheckSelected] {
            const bool several = list->selectedItems().size() >= 2;
            checkSelected->setEnabled(several);
            unCheckSelected->setEnabled(several);
        };
        connect(list, &QListWidget::itemSelectionChanged, menu, update);
        update();
    }
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list, &QWidget::customContextMenuRequested, menu,
            [list, menu](const QPoint& pos) { menu->popup(list->viewport()->mapToGlobal(pos)); });
    return menu;
}

void TransactionFilterDialog::setAllChecked(QListWidget* list, bool checked)
{
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void TransactionFilterDialog::setSelectedChecked(QListWidget* list, bool checked)
{
    for (QListWidgetItem* item : list->selectedItems())
        item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void TransactionFilterDialog::setUp(TransactionTypeSet txnTypes, StatusSet statusTypes, const QString& caption,
                          bool maintFieldsEnabled, ChannelSet channels)
{
    setWindowTitle(caption);
    checkCodes(m_txnList, txnTypes, kMaxTransactionCode);
    checkCodes(m_statusList, statusTypes, kMaxStatusCode);
    // Channel line i stands for channel i + 1.
    ChannelSet lines;
    for (int i = 0; i < kChannelCount; ++i)
        if (channels.contains(static_cast<unsigned>(i + 1)))
            lines.include(static_cast<unsigned>(i));
    checkCodes(m_channelList, lines, kChannelCount - 1);
    m_templateName->setEnabled(maintFieldsEnabled);
    m_dataView->setEnabled(maintFieldsEnabled);
    m_cartFilter->setEnabled(maintFieldsEnabled);
}

void TransactionFilterDialog::fillMaintFields(const QString& templateName, const QStringList& viewTitles,
                                    const QStringList& cartFilterNames, int viewIndex, int cartFilterIndex)
{
    m_templateName->setText(templateName);
    m_dataView->clear();
    m_dataView->addItems(viewTitles);
    setDataViewIndex(viewIndex);
    m_cartFilter->clear();
    m_cartFilter->addItems(cartFilterNames);
    m_cartFilter->setCurrentIndex(cartFilterIndex >= 0 && cartFilterIndex < cartFilterNames.size() ? cartFilterIndex
                                                                                                    : -1);
}

TransactionTypeSet TransactionFilterDialog::transactionTypes() const
{
    return checkedCodes<TransactionTypeSet>(m_txnList, kMaxTransactionCode);
}

StatusSet TransactionFilterDialog::statusTypes() const
{
    return checkedCodes<StatusSet>(m_statusList, kMaxStatusCode);
}

ChannelSet TransactionFilterDialog::channels() const
{
    return checkedCodes<ChannelSet>(m_channelList, kChannelCount, 1);
}

QString TransactionFilterDialog::templateName() const
{
    return m_templateName->text();
}

void TransactionFilterDialog::setTemplateName(const QString& name)
{
    m_templateName->setText(name);
}

int TransactionFilterDialog::dataViewIndex() const
{
    return m_dataView->currentIndex();
}

void TransactionFilterDialog::setDataViewIndex(int index)
{
    m_dataView->setCurrentIndex(index >= 0 && index < m_dataView->count() ? index : -1);
}

QString TransactionFilterDialog::cartFilterText() const
{
    return m_cartFilter->currentIndex() >= 0 ? m_cartFilter->currentText() : QString();
}

void TransactionFilterDialog::selectCartFilter(const QString& name)
{
    m_cartFilter->setCurrentIndex(m_cartFilter->findText(name, Qt::MatchExactly));
}

bool TransactionFilterDialog::execute()
{
    return exec() == QDialog::Accepted;
}

} // namespace tvx::app
