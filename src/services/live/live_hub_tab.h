#pragma once

// What the live board asks of the clan tab it stands in: the data on show and its change, a quiet
// reload, the opponent's profile and the compare with it, and a player to select. The clan hub's
// tab state is one; every call runs on the event loop.

#include "data/hub/home_data.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

class LiveHubTab : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // The data the tab shows; none before its first load.
    virtual const std::optional<HomeData> &shownData() const = 0;
    // Reloads the shown data without a loading state.
    virtual void silentRefresh() = 0;
    // Shows the opponent clan's profile.
    virtual QCoro::Task<void> viewOpponent(QString tag, QString name) = 0;
    // Compares the shown clan with a war's opponent.
    virtual QCoro::Task<void> compareWithOpponent(QString tag, QString name, std::optional<QString> clanTag = std::nullopt,
                                                  std::optional<QString> modality = std::nullopt,
                                                  std::optional<int> teamSize = std::nullopt) = 0;

signals:
    void shownDataChanged();
    // The shell is to make the player active and show the player tab.
    void selectPlayerRequested(const QString &tag);
};
