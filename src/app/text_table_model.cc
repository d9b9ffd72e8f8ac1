#include "app/text_table_model.h"

#include <utility>

namespace kestrix::app {

TextTableModel::TextTableModel(QStringList captions, QObject* parent)
    : QAbstractTableModel(parent), captions_(std::move(captions)) {}

void TextTableModel::SetLines(std::vector<QStringList> lines) {
  beginResetModel();
  lines_ = std::move(lines);
  endResetModel();
}

int TextTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(lines_.size());
}

int TextTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(captions_.size());
}

QVariant TextTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || role != Qt::DisplayRole) return QVariant();
  const QStringList& line = Line(index.row());
  return index.column() < line.size() ? line[index.column()] : QString();
}

QVariant TextTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return QVariant();
  return captions_.value(section);
}

}  // namespace kestrix::app
