-- Triggers. Those that guard client writes are SECURITY INVOKER and act only
-- when the statement runs as anon or authenticated (a procedure's statements
-- run as the table owner, the gateway's own code as service_role); the work
-- that needs more rights goes through SECURITY DEFINER routines.
GRANT USAGE ON SCHEMA app_private TO anon, authenticated;

CREATE OR REPLACE FUNCTION app_private.is_client() RETURNS boolean
LANGUAGE sql STABLE
AS $$ SELECT current_user IN ('anon', 'authenticated') $$;
GRANT EXECUTE ON FUNCTION app_private.is_client() TO anon, authenticated;

-- ------------------------------------------------------- circulation lock
-- Client statements that can move copies or queues take the circulation lock
-- before their first row lock (see lock_circulation).
CREATE OR REPLACE FUNCTION app_private.circulation_statement() RETURNS trigger
LANGUAGE plpgsql
AS $$ BEGIN PERFORM app_private.lock_circulation(); RETURN NULL; END $$;

CREATE TRIGGER book_copies_circulation_lock BEFORE INSERT OR UPDATE OR DELETE ON public.book_copies
  FOR EACH STATEMENT EXECUTE FUNCTION app_private.circulation_statement();
CREATE TRIGGER book_titles_circulation_lock BEFORE DELETE ON public.book_titles
  FOR EACH STATEMENT EXECUTE FUNCTION app_private.circulation_statement();
CREATE TRIGGER profiles_circulation_lock BEFORE UPDATE OF is_active OR DELETE ON public.profiles
  FOR EACH STATEMENT EXECUTE FUNCTION app_private.circulation_statement();

-- ------------------------------------------------------------- updated_at
CREATE OR REPLACE FUNCTION app_private.touch_updated_at() RETURNS trigger
LANGUAGE plpgsql
AS $$ BEGIN NEW.updated_at := now(); RETURN NEW; END $$;

CREATE TRIGGER reservations_updated_at BEFORE UPDATE ON public.reservations
  FOR EACH ROW EXECUTE FUNCTION app_private.touch_updated_at();
CREATE TRIGGER notification_preferences_updated_at BEFORE INSERT OR UPDATE ON public.notification_preferences
  FOR EACH ROW EXECUTE FUNCTION app_private.touch_updated_at();
CREATE TRIGGER users_updated_at BEFORE UPDATE ON auth.users
  FOR EACH ROW EXECUTE FUNCTION app_private.touch_updated_at();

-- ------------------------------------------------------- system_maintenance
CREATE OR REPLACE FUNCTION app_private.maintenance_write() RETURNS trigger
LANGUAGE plpgsql SET search_path = public, app_private, pg_temp
AS $$
BEGIN
  IF app_private.is_client() THEN
    IF NOT app.is_staff() THEN
      RAISE EXCEPTION USING ERRCODE = '42501',
        MESSAGE = 'Unauthorized: Administrator privileges are required to change the maintenance window.';
    END IF;
    NEW.updated_by := auth.uid();
  END IF;
  NEW.updated_at := now();
  RETURN NEW;
END
$$;
GRANT EXECUTE ON FUNCTION app_private.maintenance_write() TO authenticated;
CREATE TRIGGER system_maintenance_write BEFORE INSERT OR UPDATE ON public.system_maintenance
  FOR EACH ROW EXECUTE FUNCTION app_private.maintenance_write();

-- ------------------------------------------------------------- audit_logs
CREATE OR REPLACE FUNCTION app_private.audit_pin() RETURNS trigger
LANGUAGE plpgsql
AS $$
BEGIN
  IF app_private.is_client() THEN
    NEW.admin_id := auth.uid();
    NEW.id := gen_random_uuid();
  END IF;
  NEW."timestamp" := now();
  RETURN NEW;
END
$$;
CREATE TRIGGER audit_logs_pin BEFORE INSERT ON public.audit_logs
  FOR EACH ROW EXECUTE FUNCTION app_private.audit_pin();

CREATE OR REPLACE FUNCTION app_private.audit_immutable() RETURNS trigger
LANGUAGE plpgsql
AS $$
BEGIN
  -- the SET NULL of a deleted profile is the only change allowed
  IF TG_OP = 'UPDATE' AND NEW.admin_id IS NULL AND OLD.admin_id IS NOT NULL
     AND (NEW.id, NEW.action, NEW.entity_type, NEW.entity_id, NEW.details, NEW."timestamp")
         IS NOT DISTINCT FROM (OLD.id, OLD.action, OLD.entity_type, OLD.entity_id, OLD.details, OLD."timestamp") THEN
    RETURN NEW;
  END IF;
  IF app_private.is_client() THEN
    RAISE EXCEPTION USING ERRCODE = '42501', MESSAGE = 'Audit records cannot be changed.';
  END IF;
  RETURN CASE WHEN TG_OP = 'DELETE' THEN OLD ELSE NEW END;
END
$$;
CREATE TRIGGER audit_logs_immutable BEFORE UPDATE OR DELETE ON public.audit_logs
  FOR EACH ROW EXECUTE FUNCTION app_private.audit_immutable();

-- ------------------------------------------------- schedules and sessions
CREATE OR REPLACE FUNCTION app_private.pin_creator() RETURNS trigger
LANGUAGE plpgsql
AS $$
BEGIN
  IF app_private.is_client() THEN
    NEW.created_by_admin_id := auth.uid();
    IF TG_TABLE_NAME = 'library_sessions' THEN
      NEW.is_regular := false;
    END IF;
  END IF;
  RETURN NEW;
END
$$;
CREATE TRIGGER library_opening_schedules_creator BEFORE INSERT ON public.library_opening_schedules
  FOR EACH ROW EXECUTE FUNCTION app_private.pin_creator();
CREATE TRIGGER library_sessions_creator BEFORE INSERT ON public.library_sessions
  FOR EACH ROW EXECUTE FUNCTION app_private.pin_creator();

-- ---------------------------------------------------------- notifications
CREATE OR REPLACE FUNCTION app_private.notification_read_at() RETURNS trigger
LANGUAGE plpgsql
AS $$
BEGIN
  IF TG_OP = 'INSERT' THEN
    NEW.read_at := CASE WHEN NEW.is_read THEN now() END;
  ELSIF NEW.is_read AND NOT OLD.is_read THEN
    NEW.read_at := now();
  ELSIF NOT NEW.is_read THEN
    NEW.read_at := NULL;
  ELSE
    NEW.read_at := OLD.read_at;
  END IF;
  RETURN NEW;
END
$$;
CREATE TRIGGER notifications_read_at BEFORE INSERT OR UPDATE ON public.notifications
  FOR EACH ROW EXECUTE FUNCTION app_private.notification_read_at();

-- Every change goes to the realtime outbox; listeners get its id.
CREATE OR REPLACE FUNCTION app_private.notifications_outbox() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, app_private, pg_temp
AS $$
DECLARE v_id bigint;
BEGIN
  INSERT INTO realtime.outbox (schema_name, table_name, type, record, old_record)
  VALUES (TG_TABLE_SCHEMA, TG_TABLE_NAME, TG_OP,
          CASE WHEN TG_OP = 'DELETE' THEN '{}'::jsonb ELSE to_jsonb(NEW) END,
          CASE WHEN TG_OP = 'INSERT' THEN '{}'::jsonb ELSE to_jsonb(OLD) END)
  RETURNING id INTO v_id;
  PERFORM pg_notify('pagora_realtime', v_id::text);
  RETURN NULL;
END
$$;
CREATE TRIGGER notifications_realtime AFTER INSERT OR UPDATE OR DELETE ON public.notifications
  FOR EACH ROW EXECUTE FUNCTION app_private.notifications_outbox();
GRANT USAGE ON SCHEMA realtime TO service_role;
GRANT SELECT, DELETE ON realtime.outbox TO service_role;

-- --------------------------------------------------------------- profiles
CREATE OR REPLACE FUNCTION app_private.profiles_lower_id() RETURNS trigger
LANGUAGE plpgsql
AS $$ BEGIN NEW.library_id := lower(trim(NEW.library_id)); RETURN NEW; END $$;
CREATE TRIGGER profiles_lower_id BEFORE INSERT ON public.profiles
  FOR EACH ROW EXECUTE FUNCTION app_private.profiles_lower_id();

-- Nobody deactivates their own account; the last active administrator can be
-- neither deactivated nor deleted. One lock serialises all such changes.
CREATE OR REPLACE FUNCTION app_private.profiles_admin_guard() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, app_private, pg_temp
AS $$
BEGIN
  IF TG_OP = 'UPDATE' AND NOT (OLD.is_active AND NOT NEW.is_active)
     AND NOT (OLD.role = 'ADMIN' AND NEW.role <> 'ADMIN') THEN
    RETURN NEW;
  END IF;
  IF TG_OP = 'UPDATE' AND OLD.id = auth.uid() AND OLD.is_active AND NOT NEW.is_active THEN
    RAISE EXCEPTION USING MESSAGE = 'You cannot deactivate your own account.';
  END IF;
  IF OLD.role = 'ADMIN' AND OLD.is_active THEN
    PERFORM pg_advisory_xact_lock(hashtextextended('pagora.active_admins', 0));
    IF NOT EXISTS (SELECT 1 FROM public.profiles
                    WHERE role = 'ADMIN' AND is_active AND id <> OLD.id) THEN
      RAISE EXCEPTION USING MESSAGE = 'Cannot modify or deactivate the last active Administrator account.';
    END IF;
  END IF;
  RETURN CASE WHEN TG_OP = 'DELETE' THEN OLD ELSE NEW END;
END
$$;
CREATE TRIGGER profiles_admin_guard BEFORE UPDATE OR DELETE ON public.profiles
  FOR EACH ROW EXECUTE FUNCTION app_private.profiles_admin_guard();

-- A purged profile takes its sign-in account with it.
CREATE OR REPLACE FUNCTION app_private.profiles_drop_user() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, app_private, pg_temp
AS $$ BEGIN DELETE FROM auth.users WHERE id = OLD.id; RETURN NULL; END $$;
CREATE TRIGGER profiles_drop_user AFTER DELETE ON public.profiles
  FOR EACH ROW EXECUTE FUNCTION app_private.profiles_drop_user();

-- A reactivated member's waiting reservations get the copies on the shelf.
CREATE OR REPLACE FUNCTION app_private.profiles_reactivated() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, app_private, pg_temp
AS $$
DECLARE v_acc text;
BEGIN
  FOR v_acc IN SELECT c.accession_number FROM public.book_copies c
                WHERE c.status = 'AVAILABLE' AND c.withdrawn_at IS NULL
                  AND c.title_id IN (SELECT title_id FROM public.reservations
                                      WHERE user_id = NEW.id AND status = 'PENDING')
                ORDER BY c.title_id, c.accession_number LOOP
    PERFORM app_private.offer_copy(v_acc);
  END LOOP;
  RETURN NULL;
END
$$;
CREATE TRIGGER profiles_reactivated AFTER UPDATE OF is_active ON public.profiles
  FOR EACH ROW WHEN (NEW.is_active AND NOT OLD.is_active)
  EXECUTE FUNCTION app_private.profiles_reactivated();

-- ------------------------------------------------------------ book_copies
CREATE OR REPLACE FUNCTION app_private.copy_has_active_loan(p_accession text) RETURNS boolean
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = public, app_private, pg_temp
AS $$ SELECT EXISTS (SELECT 1 FROM public.loans WHERE accession_number = p_accession AND status = 'ACTIVE') $$;

CREATE OR REPLACE FUNCTION app_private.copies_client_write() RETURNS trigger
LANGUAGE plpgsql SET search_path = public, app_private, pg_temp
AS $$
BEGIN
  IF NOT app_private.is_client() THEN
    RETURN NEW;
  END IF;
  IF TG_OP = 'INSERT' THEN
    IF NEW.status <> 'AVAILABLE' THEN
      RAISE EXCEPTION USING MESSAGE = 'New copies must be added as Available.';
    END IF;
    RETURN NEW;
  END IF;
  IF NEW.status IS DISTINCT FROM OLD.status THEN
    IF NEW.status IN ('ISSUED', 'RESERVED') THEN
      RAISE EXCEPTION USING MESSAGE = 'Issued and Reserved are set by the circulation desk only.';
    END IF;
    IF OLD.status = 'RESERVED' AND NEW.status = 'AVAILABLE' THEN
      RAISE EXCEPTION USING MESSAGE =
        'This copy is held for a ready reservation. Cancel the reservation at the circulation desk to release it.';
    END IF;
    IF NEW.status = 'AVAILABLE' AND app_private.copy_has_active_loan(OLD.accession_number) THEN
      RAISE EXCEPTION USING MESSAGE = 'This copy is on loan. Return it at the circulation desk first.';
    END IF;
  END IF;
  RETURN NEW;
END
$$;
CREATE TRIGGER book_copies_client_write BEFORE INSERT OR UPDATE ON public.book_copies
  FOR EACH ROW EXECUTE FUNCTION app_private.copies_client_write();

-- After a client change: requeue a hold the copy can no longer serve, and
-- offer a copy that is (back) on the shelf.
CREATE OR REPLACE FUNCTION app_private.copies_after_client_write() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, app_private, pg_temp
AS $$
DECLARE v_hold uuid;
BEGIN
  IF TG_OP = 'INSERT' THEN
    PERFORM app_private.offer_copy(NEW.accession_number);
    RETURN NULL;
  END IF;
  IF NEW.title_id IS DISTINCT FROM OLD.title_id
     OR (OLD.status = 'RESERVED' AND NEW.status IN ('LOST', 'DAMAGED')) THEN
    v_hold := app_private.hold_of(NEW.accession_number);
    IF v_hold IS NOT NULL THEN
      PERFORM app_private.requeue_ready(v_hold);
      IF NEW.status = 'RESERVED' THEN
        PERFORM app_private.offer_copy(NEW.accession_number);
      END IF;
    END IF;
  END IF;
  IF NEW.status = 'AVAILABLE' AND (OLD.status <> 'AVAILABLE' OR NEW.title_id IS DISTINCT FROM OLD.title_id) THEN
    PERFORM app_private.offer_copy(NEW.accession_number);
  END IF;
  RETURN NULL;
END
$$;
-- Fires only for client statements (the WHEN clause sees the invoking role).
CREATE TRIGGER book_copies_after_client_write AFTER INSERT OR UPDATE ON public.book_copies
  FOR EACH ROW WHEN (current_user IN ('anon', 'authenticated'))
  EXECUTE FUNCTION app_private.copies_after_client_write();

-- A delete first releases a hold on the copy; a copy that loans or charges
-- name is withdrawn instead of deleted.
CREATE OR REPLACE FUNCTION app_private.copies_before_delete() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, app_private, pg_temp
AS $$
BEGIN
  PERFORM app_private.requeue_hold_of(OLD.accession_number);
  IF EXISTS (SELECT 1 FROM public.loans WHERE accession_number = OLD.accession_number)
     OR EXISTS (SELECT 1 FROM public.charges WHERE accession_number = OLD.accession_number) THEN
    UPDATE public.book_copies SET withdrawn_at = now() WHERE accession_number = OLD.accession_number;
    RETURN NULL;
  END IF;
  RETURN OLD;
END
$$;
CREATE TRIGGER book_copies_before_delete BEFORE DELETE ON public.book_copies
  FOR EACH ROW EXECUTE FUNCTION app_private.copies_before_delete();

-- ------------------------------------------------------------ book_titles
-- A title that only withdrawn copies or reservations still name is withdrawn
-- (its waiting reservations are cancelled); a live copy keeps the foreign key's
-- refusal; a title nothing names is deleted.
CREATE OR REPLACE FUNCTION app_private.titles_before_delete() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, app_private, pg_temp
AS $$
DECLARE r public.reservations;
BEGIN
  IF EXISTS (SELECT 1 FROM public.book_copies WHERE title_id = OLD.id AND withdrawn_at IS NULL) THEN
    RETURN OLD;
  END IF;
  IF NOT EXISTS (SELECT 1 FROM public.book_copies WHERE title_id = OLD.id)
     AND NOT EXISTS (SELECT 1 FROM public.reservations WHERE title_id = OLD.id) THEN
    RETURN OLD;
  END IF;
  PERFORM app_private.lock_circulation();
  UPDATE public.book_titles SET withdrawn_at = now() WHERE id = OLD.id;
  FOR r IN SELECT * FROM public.reservations WHERE title_id = OLD.id AND status IN ('PENDING', 'READY')
           FOR UPDATE LOOP
    UPDATE public.reservations SET status = 'CANCELLED' WHERE id = r.id;
    PERFORM app_private.notify_cancelled(r, 'Reservation Cancelled',
      format('Your reservation of "%s" was cancelled because the title was withdrawn from the catalogue.', OLD.title));
  END LOOP;
  RETURN NULL;
END
$$;
CREATE TRIGGER book_titles_before_delete BEFORE DELETE ON public.book_titles
  FOR EACH ROW EXECUTE FUNCTION app_private.titles_before_delete();

REVOKE EXECUTE ON ALL FUNCTIONS IN SCHEMA app_private FROM PUBLIC;
GRANT EXECUTE ON FUNCTION app_private.is_client(), app_private.maintenance_write(), app_private.audit_pin(),
  app_private.audit_immutable(), app_private.pin_creator(), app_private.notification_read_at(),
  app_private.touch_updated_at(), app_private.profiles_lower_id(), app_private.copies_client_write(),
  app_private.copy_has_active_loan(text)
TO anon, authenticated;
GRANT EXECUTE ON FUNCTION app_private.lock_circulation(), app_private.circulation_statement()
TO anon, authenticated;
-- The gateway's own code (service_role) writes tables directly too; the
-- helpers that the invoker triggers call must be callable by it.
GRANT EXECUTE ON FUNCTION app_private.is_client(), app_private.copy_has_active_loan(text),
  app_private.lock_circulation(), app_private.circulation_statement()
TO service_role;
