// A table of text cells for the dialogs that list what a run did: one line
// of cells per row, under fixed captions, added to as the run goes.
#ifndef KESTRIX_APP_TEXT_TABLE_MODEL_H_
#define KESTRIX_APP_TEXT_TABLE_MODEL_H_

#include <QAbstractTableModel>
#include <QStringList>
#include <vector>

namespace kestrix::app {

class TextTableModel : public QAbstractTableModel {
 public:
  TextTableModel(QStringList captions, QObject* parent);

  void SetLines(std::vector<QStringList> lines);
  const QStringList& Line(int row) const { return lines_[static_cast<std::size_t>(row)]; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  QStringList captions_;
  std::vector<QStringList> lines_;
};

}  // namespace kestrix::app

#endif  // KESTRIX_APP_TEXT_TABLE_MODEL_H_
