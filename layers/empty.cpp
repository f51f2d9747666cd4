// A layer with nothing to add: the loader needs only that it opens.
