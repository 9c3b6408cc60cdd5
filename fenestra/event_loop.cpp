// The application object: the loop's order (timers, draws, posted events,
// native events), hiding and showing, the popup of the main menu.
#include "objects.h"

#include <cstdlib>

namespace plat {

namespace {

PlatApplication *sSharedApplication = nullptr;

// The window's view when it is marked and could be drawn now.
PlatView *viewToDisplay(PlatWindow *window)
{
    PlatView *view = window->contentView();
    if (view != nullptr && view->needsDisplay() && window->isVisible())
        return view;
    return nullptr;
}

// Draws every marked view once; a draw may mark again for the next pass.
void displayMarkedViews(PlatApplication *app)
{
    for (PlatWindow *window : app->windows()) {
        if (PlatView *view = viewToDisplay(window)) {
            view->setNeedsDisplay(false);
            view->drawRect(view->frame());
        }
    }
}

bool anyViewToDisplay(PlatApplication *app)
{
    for (PlatWindow *window : app->windows())
        if (viewToDisplay(window) != nullptr)
            return true;
    return false;
}

}  // namespace

double runTimersAndDraws()
{
    PlatApplication *app = PlatApplication::sharedApplication();
    PlatTimer::fireDueTimers();
    displayMarkedViews(app);
    return anyViewToDisplay(app) ? 0 : PlatTimer::secondsUntilNextFire();
}

PlatApplication *PlatApplication::sharedApplication(Factory create)
{
    if (sSharedApplication == nullptr)
        sSharedApplication = create != nullptr ? create() : new PlatApplication;
    return sSharedApplication;
}

void PlatApplication::finishLaunching() { platformOpenDisplay(); }

void PlatApplication::postEvent() { ++m_postedEvents; }

PlatEvent *PlatApplication::beginEvent(PlatEventType type, PlatWindow *window)
{
    m_event = PlatEvent();
    m_event.type = type;
    m_event.window = window;
    return &m_event;
}

PlatEvent *PlatApplication::nextEvent(double timeoutSeconds)
{
    bool haveDisplay = platformOpenDisplay();
    double deadline = timeoutSeconds < 0 ? -1 : monotonicSeconds() + timeoutSeconds;
    for (;;) {
        PlatTimer::fireDueTimers();
        // Events already queued come first: a backlog (of resizes, say) ends in one draw.
        if (haveDisplay && !platformEventsPending())
            displayMarkedViews(this);
        if (m_postedEvents > 0) {
            --m_postedEvents;
            return beginEvent(PlatEventType::ApplicationDefined, nullptr);
        }
        if (haveDisplay && platformEventsPending()) {
            beginEvent(PlatEventType::WindowSystem, nullptr);
            if (platformHandleNextEvent())
                return &m_event;
            continue;
        }
        double now = monotonicSeconds();
        if (deadline >= 0 && now >= deadline)
            return nullptr;
        double wait = PlatTimer::secondsUntilNextFire();
        if (deadline >= 0 && (wait < 0 || wait > deadline - now))
            wait = deadline - now;
        // A view marked during its draw is drawn again on the next pass.
        if (haveDisplay && anyViewToDisplay(this))
            wait = 0;
        if (!haveDisplay && wait < 0)
            return nullptr;  // nothing could ever arrive
        platformWaitForEvents(wait);
    }
}

void PlatApplication::terminate(PlatObject *)
{
    // The plain application ends the process, as a platform's own Quit does.
    std::exit(0);
}

void PlatApplication::hide(PlatObject *)
{
    bool hidSome = false;
    for (PlatWindow *window : m_windows) {
        if (window->isVisible() && !window->m_hiddenByApplication) {
            window->m_hiddenByApplication = true;
            window->miniaturize();
            hidSome = true;
        }
    }
    if (hidSome)
        grabShowAllKeys(true);
}

void PlatApplication::hideOtherApplications(PlatObject *)
{
    // Other clients' windows are not ours to hide.
}

void PlatApplication::unhideAllApplications(PlatObject *)
{
    bool showedSome = false;
    for (PlatWindow *window : m_windows) {
        if (window->m_hiddenByApplication) {
            window->m_hiddenByApplication = false;
            window->makeKeyAndOrderFront(nullptr);
            showedSome = true;
        }
    }
    if (showedSome)
        grabShowAllKeys(false);
}

// While the windows are hidden no window of ours has the keyboard: the keys of
// the menu's Show all item are then taken from the whole screen.
void PlatApplication::grabShowAllKeys(bool grab)
{
    if (m_mainMenu == nullptr || !platformCapabilities().grabsKeys)
        return;
    for (PlatMenuItem *holder : m_mainMenu->items()) {
        if (holder->submenu() == nullptr)
            continue;
        for (PlatMenuItem *item : holder->submenu()->items())
            if (item->action() == &PlatApplication::unhideAllApplications && item->keyEquivalent().size() == 1)
                platformGrabKey(item->keyEquivalent()[0], keyboardModifiers(item->keyEquivalentModifierMask()), grab);
    }
}

void PlatApplication::popUpMainMenu(PlatWindow *window)
{
    if (m_mainMenu == nullptr)
        return;
    std::vector<PlatMenuItem *> items;
    for (PlatMenuItem *holder : m_mainMenu->items())
        if (holder->submenu() != nullptr)
            items.insert(items.end(), holder->submenu()->items().begin(), holder->submenu()->items().end());
    popUpItems(window, items);
}

void PlatApplication::popUpItems(PlatWindow *window, const std::vector<PlatMenuItem *> &items)
{
    m_popupItems = items;
    std::vector<PlatPopupItem> shown;
    for (PlatMenuItem *item : items)
        shown.push_back({item->title(), keyEquivalentText(item)});
    if (!shown.empty())
        platformOpenPopupMenu(window, shown);
}

void PlatApplication::choosePopupItem(int index)
{
    if (index < 0 || static_cast<size_t>(index) >= m_popupItems.size())
        return;
    PlatMenuItem *item = m_popupItems[static_cast<size_t>(index)];
    if (item->callback() != nullptr)
        item->callback()(item);
    else if (item->action() != nullptr)
        (this->*item->action())(item);
}

void popupItemChosen(int index) { PlatApplication::sharedApplication()->choosePopupItem(index); }

}  // namespace plat
