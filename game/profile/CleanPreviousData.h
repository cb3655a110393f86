#pragma once
// The one-time removal of keys left by earlier versions; the first step of the main menu's
// start routine.
namespace game {

void CleanPreviousData();

}  // namespace game
