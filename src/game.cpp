// The driver: title, prologue, then one turn after another until the King
// is dead, the player quits, or the input runs out.
#include "game.h"

#include "assassin.h"
#include "box.h"
#include "map.h"
#include "narration.h"
#include "print.h"

namespace {

void showTitleAndPrologue()
{
    printPassage(passage(narration::kTitleScreen));
    endLine();
    printPassage(passage(narration::kPrologueOne));
    endLine();
    screenBreak();
    printPassage(passage(narration::kPrologueTwo));
    endLine();
    screenBreak();
}

// True when the player confirms.
bool confirmQuit()
{
    print("Are you sure you wish to quit?  (Y)es or (N)o  :  ");
    char answer = readChoice();
    endLine();
    if (answer == 'y' || answer == 'Y') {
        printLine("Exiting...");
        return true;
    }
    if (answer == 'n' || answer == 'N') {
        printPassage(passage(narration::kQuitDeclined));
    } else {
        printPassage(passage(narration::kQuitUnclear));
    }
    return false;
}

}  // namespace

int playGame()
{
    Assassin assassin;
    Box rooms;
    Map map{};

    showTitleAndPrologue();
    map.gameStart();
    bool gameOver = false;

    while (!gameOver) {
        map.enemyCheck(rooms);
        print("Your current position:  ");
        map.print_pcPos(map.get_pcPosX(), map.get_pcPosY());
        endLine();
        print("Actions:  (M)ove  (L)ook  (S)neak  (Q)uit  :  ");
        char action = readChoice();
        endLine();
        if (action == 'm' || action == 'M') {
            map.movePC(rooms);
            if (map.here().throne) {
                endLine();
                screenBreak();
                rooms.king();
                gameOver = true;
            }
        } else if (action == 'l' || action == 'L') {
            map.look(rooms);
        } else if (action == 's' || action == 'S') {
            assassin.sneak();
        } else if (action == 'q' || action == 'Q') {
            gameOver = confirmQuit();
        } else {
            printLine("Please select an appropriate letter.");
            endLine();
        }
        // Once the console has closed no menu can be answered again, so
        // this turn is the last.
        if (consoleClosed()) {
            gameOver = true;
        }
        if (!gameOver) {
            endLine();
            screenBreak();
        }
    }
    endLine();
    screenBreak();
    return closeConsole();
}
