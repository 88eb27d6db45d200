/*
 * Serves the questions of a shared ImportPlan to a Qt table view, one row per question read and
 * one column per Column value, with no nested rows. append grows the plan a stretch at a time and
 * tells the view which rows arrived. data shows each cell on one line, keeps the full text for the
 * tooltip, and tints every row that has warnings.
 */
#include "bank/ImportPreviewModel.h"

#include <QBrush>
#include <QColor>

#include "settings/DisplaySettings.h"

namespace bramel {
namespace {

QString qview(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// One line per row; the tooltip keeps the line breaks.
QString oneLine(QString text) {
    // The two-byte "\r\n" is replaced before the single breaks, so a Windows line break becomes
    // one space rather than two.
    return text.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace('\n', ' ').replace('\r', ' ');
}

}  // namespace

void ImportPreviewModel::append(ImportPlan&& part) {
    // A stretch without questions may still carry unreadable ones to merge into the plan, but it
    // adds no rows, so no insertion is announced.
    if (part.questions.empty()) {
        plan_->append(std::move(part));
        return;
    }
    const int first = rowCount();
    // With 4000 rows held and a stretch of 2000 questions, rows 4000..5999 are announced before
    // the plan grows, as the view needs.
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(part.questions.size()) - 1);
    plan_->append(std::move(part));
    endInsertRows();
}

int ImportPreviewModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(plan_->questions.size());
}

int ImportPreviewModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumnCount; }

QString ImportPreviewModel::text(const ReadQuestion& read, int column) const {
    const ImportedQuestion& q = read.question;
    switch (column) {
    case col_pos: return QString::number(read.position);
    case col_type: return QString::fromUtf8(kTypeNames[static_cast<size_t>(q.type)]);
    case col_gy: return qview(q.outline);
    case col_tm: return qview(q.stem);
    case col_da: return qview(q.answer);
    case col_jx: return qview(q.explanation);
    case col_warn: {
        QStringList warnings;
        for (const std::string& w : read.warnings) warnings << QString::fromStdString(w);
        return warnings.join("；");
    }
    default: {
        // Columns col_A..col_F map to options 0..5: col_C (7) minus col_A (5) gives option 2; an
        // option never written shows empty.
        const auto& option = q.options[static_cast<size_t>(column - col_A)];
        return option ? qview(*option) : QString();
    }
    }
}

QVariant ImportPreviewModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= kColumnCount) return {};
    const ReadQuestion& read = plan_->questions[static_cast<size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole: return oneLine(text(read, index.column()));
    case Qt::ToolTipRole: return text(read, index.column());
    case Qt::BackgroundRole:
        // A row to look at twice stands out wherever the eye is.
        return read.warnings.empty() ? QVariant() : QVariant(QBrush(QColor(255, 236, 179)));
    default: return {};
    }
}

QVariant ImportPreviewModel::headerData(int section, Qt::Orientation orientation, int role) const {
    static const char* const kHeaders[kColumnCount] = {"位置", "题型", "纲要", "题干", "答案", "A", "B",
                                                       "C",   "D",   "E",   "F",   "解析", "警告"};
    // Vertical headers and roles other than display fall back to the base class.
    if (orientation != Qt::Horizontal || section < 0 || section >= kColumnCount || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    return QString::fromUtf8(kHeaders[section]);
}

}  // namespace bramel
