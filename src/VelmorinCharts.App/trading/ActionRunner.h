#pragma once

#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QString>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace vc::app {

// Runs the order actions of one trading panel one at a time and tells the user how each went:
// "Enviando…" while it runs, then its success text, a refusal's own text, or "No se pudo: " and
// the failure's message. UI thread only.
class ActionRunner : public QObject {
  Q_OBJECT

 public:
  // Starts one session call (or a short chain of them) and returns its future.
  using Action = std::function<QFuture<void>()>;
  // Hears how an action failed, after the message line shows it.
  using FailureHook = std::function<void(const std::exception_ptr&)>;

  // show_message writes the panel's message line; refresh redraws the panel, which reads Busy().
  ActionRunner(std::function<void(const QString&)> show_message, std::function<void()> refresh,
               QObject* parent = nullptr);

  bool Busy() const { return busy_; }

  // Nothing while another action runs. The future completes once the action has ended and the
  // panel shows its outcome; it never fails.
  QFuture<void> RunAsync(const Action& action, const std::optional<QString>& success_text,
                         const FailureHook& on_failure = {});
  // The same, but never dropped: while another action runs it waits, behind any that waited
  // before it, and starts once the runner is free. The action is only called when it starts.
  QFuture<void> RunWhenFreeAsync(Action action, std::optional<QString> success_text);

 private:
  struct Waiting {
    Action Start;
    std::optional<QString> SuccessText;
    std::shared_ptr<QPromise<void>> Done;
  };

  void Finish(const std::optional<QString>& success_text, const FailureHook& on_failure,
              const std::exception_ptr& error);
  void StartWaiting();

  std::function<void(const QString&)> show_message_;
  std::function<void()> refresh_;
  bool busy_ = false;
  std::deque<Waiting> waiting_;
};

}  // namespace vc::app
