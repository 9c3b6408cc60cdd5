// The route of input to the views: keys to the menu's equivalents and then
// the first responder, the secondary button to the menu, the rest of the
// mouse to the content view. The same for every backend.
#include "objects.h"

namespace plat {

namespace {

// Both of the event's locations from the content's top-down point.
void setLocation(PlatEvent *event, FNPoint point)
{
    double height = event->window != nullptr ? event->window->m_contentHeight : 0;
    event->locationInWindow = {point.x, height - point.y};
    event->locationInView = point;
}

bool isWheel(PlatButton button)
{
    return button == PlatButton::WheelUp || button == PlatButton::WheelDown || button == PlatButton::WheelLeft ||
           button == PlatButton::WheelRight;
}

// The primary and middle buttons are the view's; the secondary is the menu's,
// back, forward and the rest go nowhere.
bool isViewButton(PlatButton button) { return button == PlatButton::Primary || button == PlatButton::Middle; }

// A motion is a drag of the lowest button held; with none held it is a move.
bool lowestHeldButton(unsigned heldButtons, PlatButton *button)
{
    const PlatButton order[] = {PlatButton::Primary, PlatButton::Middle, PlatButton::Secondary, PlatButton::Other};
    for (PlatButton candidate : order) {
        if (heldButtons & platButtonBit(candidate)) {
            *button = candidate;
            return true;
        }
    }
    return false;
}

}  // namespace

bool PlatWindow::makeFirstResponder(PlatView *view)
{
    if (view != nullptr && !view->acceptsFirstResponder())
        return false;
    m_firstResponder = view;
    return true;
}

void keyReceived(PlatWindow *window, const PlatKeyFact &fact)
{
    PlatApplication *app = PlatApplication::sharedApplication();
    PlatEvent *event = app->beginEvent(fact.down ? PlatEventType::KeyDown : PlatEventType::KeyUp, window);
    event->key = finishedKey(fact);
    event->modifiers = fact.modifiers;
    setLocation(event, fact.point);
    if (fact.down && app->performKeyEquivalent(event->key))
        return;
    // A grabbed key that no equivalent took, or a modifier alone, goes nowhere.
    PlatView *responder = window != nullptr ? window->firstResponder() : nullptr;
    if (responder == nullptr || event->key.modifierOnly)
        return;
    if (fact.down)
        responder->keyDown(event);
    else
        responder->keyUp(event);
}

void buttonReceived(PlatWindow *window, PlatButton button, bool down, FNPoint point, unsigned modifiers)
{
    PlatApplication *app = PlatApplication::sharedApplication();
    PlatEvent *event = app->beginEvent(down ? PlatEventType::MouseDown : PlatEventType::MouseUp, window);
    event->button = button;
    event->modifiers = modifiers;
    setLocation(event, point);
    if (down && button == PlatButton::Secondary && app->mainMenu() != nullptr) {
        app->popUpMainMenu(window);
        return;
    }
    PlatView *content = window->contentView();
    if (content == nullptr)
        return;
    if (isViewButton(button))
        down ? content->mouseDown(event) : content->mouseUp(event);
    else if (isWheel(button) && down)
        content->scrollWheel(event);  // a notch: its release tells nothing more
}

void motionReceived(PlatWindow *window, FNPoint point, unsigned heldButtons)
{
    PlatEvent *event = PlatApplication::sharedApplication()->beginEvent(PlatEventType::MouseMoved, window);
    setLocation(event, point);
    PlatView *content = window->contentView();
    if (lowestHeldButton(heldButtons, &event->button)) {
        event->type = PlatEventType::MouseDragged;
        if (content != nullptr && isViewButton(event->button))
            content->mouseDragged(event);
    } else if (content != nullptr && window->acceptsMouseMovedEvents()) {
        content->mouseMoved(event);
    }
}

}  // namespace plat
