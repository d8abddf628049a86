#pragma once
// Connecting a control's event to a form's handler, which then runs inside the guard.

#include "core/base/AppError.h"

#include <QObject>
#include <QRadioButton>
#include <initializer_list>
#include <utility>

namespace HandlerWiring {

template <class Form, class Sender, class Signal>
void on(Form *form, Sender *sender, Signal signal, void (Form::*handler)())
{
    QObject::connect(sender, signal, form, [form, handler] { runGuarded([form, handler] { (form->*handler)(); }); });
}

// The same event of several controls, each to its own handler.
template <class Form, class Sender, class Signal>
void on(Form *form, Signal signal, std::initializer_list<std::pair<Sender *, void (Form::*)()>> bindings)
{
    for (const auto &[sender, handler] : bindings)
        on(form, sender, signal, handler);
}

// A radio button's click handler runs when it becomes selected, by the user or by code.
template <class Form>
void onSelected(Form *form, std::initializer_list<std::pair<QRadioButton *, void (Form::*)()>> bindings)
{
    for (const auto &binding : bindings) {
        // Named copies, not structured bindings: clang before 16 cannot capture those.
        const auto handler = binding.second;
        QObject::connect(binding.first, &QRadioButton::toggled, form, [form, handler](bool checked) {
            if (checked)
                runGuarded([form, handler] { (form->*handler)(); });
        });
    }
}

} // namespace HandlerWiring
