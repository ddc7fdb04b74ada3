#include "box.h"

#include "console.h"
#include "narration.h"

namespace {

constexpr const char* kWrongAction = "Please enter a correct action.";

// A scene's menu ends on Back, on its own way out, or, once the console
// has closed, after its one complaint: it can never be answered again.
bool menuOver(bool endOfMenu)
{
    return endOfMenu || consoleClosed();
}

// The creatures share one shape: kill scene once, then what is left.
void encounter(bool& dead, Passage kill, Passage revisit)
{
    if (dead) {
        printPassage(revisit);
        return;
    }
    printPassage(kill);
    dead = true;
}

}  // namespace

Box::Box()
    : hasKey(false),
      chestUnlocked(false),
      damselFreed(false),
      doorOpened(false),
      gobliiinDead(false),
      minitaurDead(false),
      blackKnightDead(false)
{
}

void Box::key()
{
    if (hasKey) {
        printLine("You've already taken the key from the chest.");
        return;
    }
    printLine("You see a chest sitting in the middle of the room.");
    endLine();
    bool endOfMenu = false;
    while (true) {
        print("(E)xamine Chest  (O)pen Chest  (P)ick Lock  (B)ack  :  ");
        char choice = readChoice();
        if (choice == 'e' || choice == 'E') {
            endLine();
            printLine(chestUnlocked ? "It's the chest you unlocked."
                                    : "It's a locked chest.");
        } else if (choice == 'o' || choice == 'O') {
            endLine();
            if (!chestUnlocked) {
                printLine("It's locked.  Trying picking the lock.");
            } else {
                printPassageLeavingLastLineOpen(passage(narration::kKeyFound));
                hasKey = true;
                endOfMenu = true;
            }
        } else if (choice == 'p' || choice == 'P') {
            endLine();
            if (!chestUnlocked) {
                printLine("You pick the lock.");
                chestUnlocked = true;
            } else {
                printLine("Since you already picked the lock the only thing "
                          "left to pick is your nose.");
            }
        } else if (choice == 'b' || choice == 'B') {
            endOfMenu = true;
        } else {
            endLine();
            printLine(kWrongAction);
        }
        if (menuOver(endOfMenu)) {
            return;
        }
        endLine();
    }
}

void Box::damsel()
{
    if (damselFreed) {
        printLine("You've already saved the young girl from her evil "
                  "father.  Try ");
        printLine("doing something else as your efforts are wasted here.");
        return;
    }
    printPassage(passage(narration::kDoorIntroduction));
    endLine();
    bool endOfMenu = false;
    while (true) {
        print("(E)xamine Door  (S)peak  (O)pen Door  (P)ick Lock  "
              "(B)ack  :  ");
        char choice = readChoice();
        if (choice == 'e' || choice == 'E') {
            endLine();
            if (hasKey) {
                printLine("The key you found looks like it might fit the "
                          "lock.");
            } else {
                printLine("This door is securely locked and prickles with "
                          "magic.  Your lock picking ");
                printLine("skills might not be up to the task.");
            }
        } else if (choice == 's' || choice == 'S') {
            endLine();
            printPassage(passage(narration::kPrisonerPlea));
        } else if (choice == 'o' || choice == 'O') {
            endLine();
            if (!hasKey) {
                printLine("You'll need a key to open this door.");
            } else {
                printPassage(passage(narration::kDoorOpened));
                doorOpened = true;
                damselFreed = true;
                endOfMenu = true;
            }
        } else if (choice == 'p' || choice == 'P') {
            endLine();
            printLine("No amount of lock picking will open this door as the "
                      "magic barrier around it ");
            printLine("is too strong.  Perhaps a key may be found.");
        } else if (choice == 'b' || choice == 'B') {
            endOfMenu = true;
        } else {
            endLine();
            printLine(kWrongAction);
        }
        if (menuOver(endOfMenu)) {
            return;
        }
        endLine();
    }
}

void Box::gobliiin()
{
    encounter(gobliiinDead, passage(narration::kGobliiinKill),
              passage(narration::kGobliiinRevisit));
}

void Box::minitaur()
{
    encounter(minitaurDead, passage(narration::kMinitaurKill),
              passage(narration::kMinitaurRevisit));
}

void Box::blackKnight()
{
    encounter(blackKnightDead, passage(narration::kBlackKnightKill),
              passage(narration::kBlackKnightRevisit));
}

void Box::king()
{
    printPassage(passage(narration::kThroneRoom));
    endLine();
    screenBreak();

    printPassage(passage(narration::kKingsDaughter));
    endLine();
    if (damselFreed) {
        printPassage(passage(narration::kRetort));
        endLine();
    }
    printPassage(passage(narration::kTheKill));
    endLine();
    screenBreak();

    printPassage(passage(narration::kAfterword));
    endLine();
    screenBreak();

    printPassage(passage(narration::kSequel));
}
