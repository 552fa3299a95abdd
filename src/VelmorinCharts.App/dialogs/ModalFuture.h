#pragma once

#include <QDialog>
#include <QFuture>
#include <QPromise>
#include <memory>
#include <utility>

namespace vc::app {

// A future that completes when the dialog closes: with result(dialog, code) when it finishes,
// or with fallback when it is destroyed without finishing (its owner went first). The dialog
// deletes itself on close.
template <class T, class ResultOf>
QFuture<T> FutureOfClose(QDialog* dialog, ResultOf result, T fallback) {
  auto promise = std::make_shared<QPromise<T>>();
  promise->start();
  QFuture<T> future = promise->future();
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  QObject::connect(dialog, &QDialog::finished, dialog,
                   [promise, dialog, result = std::move(result)](int code) {
                     if (promise->future().isFinished()) return;
                     promise->addResult(result(dialog, code));
                     promise->finish();
                   });
  QObject::connect(dialog, &QObject::destroyed, [promise, fallback = std::move(fallback)] {
    if (promise->future().isFinished()) return;
    promise->addResult(fallback);
    promise->finish();
  });
  return future;
}

// Opens the dialog window-modal (QDialog::open, no nested event loop); see FutureOfClose.
template <class T, class ResultOf>
QFuture<T> OpenModal(QDialog* dialog, ResultOf result, T fallback) {
  QFuture<T> future = FutureOfClose(dialog, std::move(result), std::move(fallback));
  dialog->open();
  return future;
}

// Shows the dialog without blocking any other window; see FutureOfClose.
template <class T, class ResultOf>
QFuture<T> ShowModeless(QDialog* dialog, ResultOf result, T fallback) {
  QFuture<T> future = FutureOfClose(dialog, std::move(result), std::move(fallback));
  dialog->show();
  return future;
}

// A future already failed with the current exception.
template <class T>
QFuture<T> FailedFuture(std::exception_ptr error) {
  QPromise<T> promise;
  promise.start();
  promise.setException(std::move(error));
  promise.finish();
  return promise.future();
}

}  // namespace vc::app
