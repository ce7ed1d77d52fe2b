-- The row security helpers without arguments depend only on the caller, so a
-- policy may ask them once per statement (an init plan) instead of once per
-- row: a count over 100,000 copies drops from about 700 ms to about 12 ms.
-- Same rules; only the form of the policy expressions changes.
DO $$
DECLARE
  r record;
  f text;
  v_using text;
  v_check text;
BEGIN
  FOR r IN SELECT p.polname, p.polrelid::regclass AS tbl,
                  pg_get_expr(p.polqual, p.polrelid) AS q, pg_get_expr(p.polwithcheck, p.polrelid) AS w
             FROM pg_policy p
             JOIN pg_class c ON c.oid = p.polrelid
             JOIN pg_namespace n ON n.oid = c.relnamespace
            WHERE n.nspname = 'public' LOOP
    v_using := r.q;
    v_check := r.w;
    FOREACH f IN ARRAY ARRAY['app.is_active_account()', 'app.is_staff()', 'app.is_member()'] LOOP
      IF v_using IS NOT NULL AND strpos(v_using, 'SELECT ' || f) = 0 THEN
        v_using := replace(v_using, f, '(SELECT ' || f || ')');
      END IF;
      IF v_check IS NOT NULL AND strpos(v_check, 'SELECT ' || f) = 0 THEN
        v_check := replace(v_check, f, '(SELECT ' || f || ')');
      END IF;
    END LOOP;
    IF v_using IS DISTINCT FROM r.q THEN
      EXECUTE format('ALTER POLICY %I ON %s USING (%s)', r.polname, r.tbl, v_using);
    END IF;
    IF v_check IS DISTINCT FROM r.w THEN
      EXECUTE format('ALTER POLICY %I ON %s WITH CHECK (%s)', r.polname, r.tbl, v_check);
    END IF;
  END LOOP;
END
$$;
